import type { DemoKeyword, DemoProject, DemoState } from "../state";
import { notFound } from "../errors";

export const findProject = (state: DemoState, id: string): DemoProject =>
  state.projects.find((p) => p.id === id) ?? notFound.project();

export const findKeyword = (state: DemoState, id: string): DemoKeyword =>
  state.keywords.find((k) => k.id === id) ?? notFound.keyword();

export const replaceProject = (state: DemoState, project: DemoProject): DemoState => ({
  ...state,
  projects: state.projects.map((p) => (p.id === project.id ? project : p)),
});

export const replaceKeyword = (state: DemoState, keyword: DemoKeyword): DemoState => ({
  ...state,
  keywords: state.keywords.map((k) => (k.id === keyword.id ? keyword : k)),
});
