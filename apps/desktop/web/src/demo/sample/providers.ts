import type { AiProviderStatus, AiSetupStep, McpClientStatus, PopularityProviderStatus } from "../../api/types";

const step = (id: string, title: string, command: string | null, done = false): AiSetupStep => ({ id, title, command, done });

const provider = (
  fields: Pick<AiProviderStatus, "id" | "name" | "installed" | "signedIn" | "version" | "models" | "model" | "steps"> &
    Partial<AiProviderStatus>,
): AiProviderStatus => ({ installations: [], ready: false, latencyMs: null, error: null, ...fields });

export const sampleAi = (): AiProviderStatus[] => [
  provider({
    id: "claude_code",
    name: "Claude Code",
    installed: true,
    signedIn: false,
    version: "2.4.1",
    models: ["sonnet", "opus", "haiku"],
    model: "sonnet",
    installations: [
      { path: "/Users/demo/.local/bin/claude", version: "2.4.1", source: "path", active: true },
      { path: "/Applications/Claude.app/Contents/Resources/claude", version: "2.3.9", source: "desktop_app", active: false },
    ],
    steps: [
      step("install", "Install the CLI", "npm install -g @anthropic-ai/claude-code", true),
      step("sign_in", "Sign in with your subscription", "claude login"),
    ],
  }),
  provider({
    id: "codex",
    name: "Codex",
    installed: false,
    signedIn: false,
    version: null,
    models: ["gpt-5-codex", "gpt-5-mini"],
    model: null,
    steps: [step("install", "Install the CLI", "npm install -g @openai/codex"), step("sign_in", "Sign in with ChatGPT", "codex login")],
  }),
  provider({
    id: "opencode",
    name: "OpenCode",
    installed: false,
    signedIn: false,
    version: null,
    models: ["default"],
    model: null,
    steps: [step("install", "Install the CLI", "npm install -g opencode-ai"), step("sign_in", "Connect a provider", "opencode auth login")],
  }),
  provider({
    id: "ollama",
    name: "Ollama (local)",
    installed: false,
    signedIn: true,
    version: null,
    models: ["qwen3:14b", "llama3.3:8b"],
    model: null,
    steps: [
      step("install", "Install Ollama", "brew install ollama"),
      step("sign_in", "Start the server", "ollama serve"),
      step("finish", "Download a model", "ollama pull qwen3:14b"),
    ],
  }),
];

const source = (
  s: PopularityProviderStatus["source"],
  store: PopularityProviderStatus["store"],
  label: string,
): PopularityProviderStatus => ({ source: s, store, label, connected: false, account: null, lastFetchedAt: null, error: null, unservedMarkets: [] });

export const samplePopularity = (): PopularityProviderStatus[] => [
  source("apple_ads", "apple", "Apple Ads"),
  source("google_ads_planner", "google", "Google Ads Keyword Planner"),
  source("imported", null, "CSV import"),
];

export const sampleMcp = (): McpClientStatus[] => [
  { id: "claude_code", name: "Claude Code", detected: true, installed: false, stale: false },
  { id: "codex", name: "Codex", detected: true, installed: true, stale: true },
  { id: "cursor", name: "Cursor", detected: true, installed: true, stale: false },
  { id: "claude_desktop", name: "Claude Desktop", detected: true, installed: false, stale: false },
  { id: "windsurf", name: "Windsurf", detected: false, installed: false, stale: false },
  { id: "opencode", name: "OpenCode", detected: false, installed: false, stale: false },
];
