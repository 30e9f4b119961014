import { useQuery } from "@tanstack/react-query";
import { CircleArrowUp, RefreshCw } from "lucide-react";
import { useDispatchAction } from "../api/dispatchAction";
import { reads } from "../cache/reads";
import { cx } from "../ui/classes";
import { Spinner } from "../ui/Spinner";
import { uiStore } from "../state/uiStore";
import { updateLook } from "./updateLook";

export function UpdateButton() {
  const status = useQuery(reads.updates());
  const action = useDispatchAction();
  if (!status.data) return null;
  const look = updateLook(status.data);
  const choose = () => {
    if (look.click === "install") action.mutate({ type: "updates.install" });
    else if (look.click === "check") action.mutate({ type: "updates.check" });
    else if (look.click === "settings") uiStore.getState().openSettings("updates");
  };
  const icon =
    status.data.state === "checking" ? (
      <Spinner />
    ) : look.highlighted ? (
      <CircleArrowUp className="navIcon" size={16} fill="currentColor" stroke="var(--sidebar)" aria-hidden="true" />
    ) : (
      <RefreshCw className="navIcon" size={16} aria-hidden="true" />
    );
  return (
    <button
      type="button"
      className={cx("navBtn", look.highlighted && "updateBtn")}
      aria-label={look.name}
      title={look.tooltip}
      disabled={look.click === null || action.isPending}
      onClick={choose}
    >
      {icon}
      <span className="navLabel truncate">{look.label}</span>
    </button>
  );
}
