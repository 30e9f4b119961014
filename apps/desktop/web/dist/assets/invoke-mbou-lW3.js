function o(){const n=window.__VANTORIUM_SHELL__;if(!n)throw new Error("The desktop shell's bridge is missing.");return n}function r(n,e){return o().invoke(n,e)}export{o as bridge,r as shellInvoke};
