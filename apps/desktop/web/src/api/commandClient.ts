import { backend, type Unlisten } from "./backend";
import { normalizeError } from "./errors";
import type { AiSetupArgs, AppInfo, AscKeyFile, AscKeyText, PickedFile, SyncRole, SyncStatus } from "./pageTypes";
import type { Action, CommandMap, EventMap } from "./types";

type Args<K extends keyof CommandMap> = CommandMap[K]["args"];
type Result<K extends keyof CommandMap> = Promise<CommandMap[K]["result"]>;

// Calls one page command; every failure comes back as an ApiError.
export async function callCommand<T = unknown>(command: string, args: object = {}): Promise<T> {
  try {
    const api = await backend();
    return (await api.invoke(command, args)) as T;
  } catch (failure) {
    throw normalizeError(failure);
  }
}

function engine<K extends keyof CommandMap>(command: K, args: Args<K>): Result<K> {
  return callCommand(command, args);
}

// Subscribes to one engine event; resolves to the operation that ends it.
export async function listenEvent<K extends keyof EventMap>(
  event: K,
  handler: (payload: EventMap[K]) => void,
): Promise<Unlisten> {
  const api = await backend();
  return api.listen(event, (payload) => handler(payload as EventMap[K]));
}

const none = {} as Record<string, never>;

export const commandClient = {
  snapshot: () => engine("get_snapshot", none),
  board: (projectId: string) => engine("get_board", { projectId }),
  term: (projectId: string, keywordId: string, market: string) =>
    engine("get_term", { projectId, keywordId, market }),
  optimizer: (projectId: string) => engine("get_optimizer", { projectId }),
  markets: (store: Args<"list_markets">["store"]) => engine("list_markets", { store }),
  searchStore: (args: Args<"search_store">) => engine("search_store", args),
  consoleApps: (store: Args<"console_apps">["store"]) => engine("console_apps", { store }),
  consoleAccounts: () => engine("console_accounts", none),
  aiStatus: () => engine("ai_status", none),
  popularity: () => engine("popularity_status", none),
  nextVersion: (projectId: string) => engine("next_version", { projectId }),
  alerts: () => engine("list_alerts", none),
  mcpClients: () => engine("mcp_clients", none),
  assistant: (args: Args<"get_assistant">) => engine("get_assistant", args),
  updateStatus: () => engine("update_status", none),
  importPreview: (args: Args<"import_preview">) => engine("import_preview", args),
  exportData: (args: Args<"export_data">) => engine("export_data", args),
  analytics: (projectId: string, days: number) => engine("get_analytics", { projectId, days }),
  alertChannels: () => engine("alert_channels", none),
  creative: (projectId: string) => engine("get_creative", { projectId }),
  checkEstimate: (args: Args<"check_estimate">) => engine("check_estimate", args),
  localizeEstimate: (args: Args<"localize_estimate">) => engine("localize_estimate", args),
  dispatch: (action: Action) => engine("dispatch", { action }),
  appInfo: () => callCommand<AppInfo>("app_info"),
  captureWindow: () => callCommand<string>("capture_window"),
  runAiSetup: (args: AiSetupArgs) => callCommand<null>("run_ai_setup", args),
  pickImportFile: () => callCommand<PickedFile | null>("pick_import_file"),
  openExternal: (url: string) => callCommand<null>("open_external", { url }),
  revealPath: (path: string) => callCommand<null>("reveal_path", { path }),
  findAscKeys: () => callCommand<AscKeyFile[]>("find_asc_keys"),
  readAscKey: (path: string) => callCommand<AscKeyText>("read_asc_key", { path }),
  ext: {
    syncStatus: () => callCommand<SyncStatus>("ext_sync_status"),
    syncEnable: (workspace: string) => callCommand<null>("ext_sync_enable", { workspace }),
    syncDisable: () => callCommand<null>("ext_sync_disable"),
    syncInvite: (email: string, role: SyncRole) => callCommand<null>("ext_sync_invite", { email, role }),
    syncNow: () => callCommand<null>("ext_sync_now"),
  },
};
