// Every record the page exchanges with the engine, as the engine declares
// them (generated at build time by tools/api-declaration).
export type * from "@generated/api";
