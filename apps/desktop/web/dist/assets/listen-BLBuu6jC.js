import{bridge as t}from"./invoke-mbou-lW3.js";function n(e,r){return t().listen(e,r)}export{n as shellListen};
