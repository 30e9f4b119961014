import type {
  AiProviderStatus,
  AlertChannels,
  AssistantThread,
  CreativeEvent,
  ConsoleAccount,
  Folder,
  Job,
  Listing,
  McpClientStatus,
  OptimizerState,
  PopularityProviderStatus,
  ProjectKind,
  RankAlert,
  Schedule,
  Settings,
  Store,
  UpdateStatus,
} from "../api/types";

export type DemoProject = {
  id: string;
  store: Store;
  kind: ProjectKind;
  name: string;
  appId: string | null;
  iconUrl: null;
  developer: string | null;
  folderId: string | null;
  order: number;
  markets: string[];
  mainMarket: string;
  brief: string;
  autoCheck: Schedule;
  checkedAt: string | null;
  ratingCount: number;
  listing: Listing;
  epoch: number;
};

export type KeywordSource = "console" | "ai" | "manual" | "import";
export type Section = "listing" | "idea" | "hidden";

export type DemoKeyword = {
  id: string;
  projectId: string;
  label: string;
  source: KeywordSource;
  section: Section;
  addedAt: string;
  phrases: Record<string, string>;
  overrides: Record<string, string>;
  checked: string[];
};

// A project's saved captions and event texts.
export type DemoCreative = { captions: string[]; event: CreativeEvent; rationale: string | null; updatedAt: string | null };

export type Proposal = { id: string; label: string; actions: unknown[] };

// The whole demo state, replaced as one record by every change.
export type DemoState = {
  projects: DemoProject[];
  folders: Folder[];
  keywords: DemoKeyword[];
  jobs: Job[];
  settings: Settings;
  ai: AiProviderStatus[];
  consoles: ConsoleAccount[];
  popularity: PopularityProviderStatus[];
  alerts: RankAlert[];
  alertChannels: AlertChannels;
  mcp: McpClientStatus[];
  update: UpdateStatus;
  optimizers: Record<string, OptimizerState>;
  threads: Record<string, AssistantThread>;
  proposals: Record<string, Proposal[]>;
  creatives: Record<string, DemoCreative>;
};
