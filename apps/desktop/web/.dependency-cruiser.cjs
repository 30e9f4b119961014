// The page's import rules, checked in `make test` (ctest web_imports):
// the data layers stay below the screens, and no module reaches itself
// through its imports. A type-only import counts too: a circle of types is
// still two modules that cannot be read apart.
/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "A module that reaches itself through its imports: split out what both sides need.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "data-below-screens",
      comment: "api/ and cache/ serve the screens; they import neither the frame nor the views (their tests may).",
      severity: "error",
      from: { path: "^src/(api|cache)/", pathNot: "[.]test[.]tsx?$" },
      to: { path: "^src/(frame|views)/" },
    },
    {
      name: "no-unresolvable",
      comment: "An import that leads nowhere.",
      severity: "error",
      from: {},
      to: { couldNotResolve: true, pathNot: "^@generated/" },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js", ".json"] },
  },
};
