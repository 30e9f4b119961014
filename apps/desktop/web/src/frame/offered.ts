import { insideShell } from "../api/backend";
import type { ViewId } from "./uiStore";

// The views whose page this version has; ViewOutlet draws exactly these.
export const landedViews = ["projects", "rankings", "keywords", "settings", "jobs", "alerts", "studio", "analytics"] as const satisfies readonly ViewId[];
export type LandedView = (typeof landedViews)[number];

const isLanded = (view: ViewId): view is LandedView => (landedViews as readonly ViewId[]).includes(view);

// The window offers only what this version has. The demo shows every view
// and panel of the frame, each saying plainly when it is not in this
// version yet.
export const offersView = (view: ViewId): boolean => !insideShell() || isLanded(view);

// The engine serves the assistant.
export const offersAssistant = (): boolean => true;
