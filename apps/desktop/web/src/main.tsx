import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./frame/AppRoot";
import "./style/tokens.css";
import "./style/base.css";
import "./style/controls.css";
import "./style/overlays.css";
import "./style/atoms.css";
import "./style/frame.css";
import "./style/sidebar.css";
import "./style/topbar.css";
import "./style/palette.css";

const root = document.getElementById("root");
if (!root) throw new Error("Missing #root element");
createRoot(root).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
