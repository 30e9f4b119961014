import type { UpdateStatus } from "../api/types";

export type UpdateClick = "install" | "check" | "settings" | null;

export type UpdateLook = {
  label: string;
  name: string;
  tooltip: string;
  highlighted: boolean;
  click: UpdateClick;
};

// How the update entry looks and what choosing it does, by update state.
export function updateLook(status: UpdateStatus): UpdateLook {
  const progress = Math.round(status.progress ?? 0);
  const latest = status.latest ?? "?";
  switch (status.state) {
    case "available":
      return {
        label: "Update available",
        name: `Update available: version ${latest}`,
        tooltip: status.notes || `Version ${status.latest ?? "?"} is ready to download.`,
        highlighted: true,
        click: "install",
      };
    case "downloading":
      return {
        label: `Downloading ${progress}%`,
        name: `Downloading update ${progress}%`,
        tooltip: "Downloading the update",
        highlighted: true,
        click: "settings",
      };
    case "ready":
      return {
        label: "Restart to update",
        name: "Restart to update",
        tooltip: "Restart Vantorium to finish updating.",
        highlighted: true,
        click: "settings",
      };
    case "checking":
      return {
        label: "Checking for updates\u2026",
        name: "Checking for updates",
        tooltip: "Checking for updates",
        highlighted: false,
        click: null,
      };
    case "error":
      return {
        label: "Update check failed",
        name: "Update check failed, try again",
        tooltip: status.error || "The update check failed.",
        highlighted: false,
        click: "check",
      };
    case "idle":
      return {
        label: `Version ${status.current}`,
        name: `Version ${status.current}, check for updates`,
        tooltip: "Check for updates",
        highlighted: false,
        click: "check",
      };
  }
}
