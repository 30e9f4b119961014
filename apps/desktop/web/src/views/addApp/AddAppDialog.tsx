import { useQuery } from "@tanstack/react-query";
import "../shared/views.css";
import "../markets/markets.css";
import { useState } from "react";
import type { ApiError } from "../../api/errors";
import type { AddKind, Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { storeNames } from "../../format/labels";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { FormError } from "../../ui/ErrorNote";
import { TextArea, TextInput } from "../../ui/Field";
import { Tabs } from "../../ui/Tabs";
import { ImportPanel } from "../importPanel/ImportPanel";
import { KindControl } from "./KindControl";
import { linkRefusal } from "./linkRefusal";
import { MarketsBlock } from "./MarketsBlock";
import { SearchTab } from "./SearchTab";
import { useAddProject } from "./useAddProject";

type Tab = "search" | "link" | "brainstorm" | "import";

const TABS: { value: Tab; label: string }[] = [
  { value: "search", label: "Search" },
  { value: "link", label: "Paste link" },
  { value: "brainstorm", label: "Niche idea" },
  { value: "import", label: "Import file" },
];

const MIN_BRIEF = 8;
const EXAMPLE_LINK: Record<Store, string> = {
  apple: "https://apps.apple.com/us/app/tidepool-sleep-sounds/id6447120031",
  google: "https://play.google.com/store/apps/details?id=com.trailmark.hiking",
};
const DEFAULT_SUCCESS = "App added. First rank check is running.";

// The one way projects are made: search, link, niche idea or import.
export function AddAppDialog() {
  const open = uiStore((ui) => ui.addProjectOpen);
  return open ? <AddAppBox /> : null;
}

function AddAppBox() {
  const store = uiStore((ui) => ui.store);
  const settings = useQuery(reads.snapshot()).data?.settings;
  const close = () => uiStore.getState().setAddProject(false);
  const add = useAddProject(store, close);
  const [tab, setTab] = useState<Tab>("search");
  const [kind, setKind] = useState<AddKind>("mine");
  const [markets, setMarkets] = useState<string[]>(() => [...(settings?.defaultMarkets[store] ?? [])]);
  const [link, setLink] = useState("");
  const [brief, setBrief] = useState("");
  const marketsBlock = <MarketsBlock store={store} markets={markets} onChange={setMarkets} />;
  const addApp = (
    appIdOrUrl: string,
    key: string,
    opts: { appId?: string; toastError?: boolean; kind?: AddKind; reword?: (error: ApiError) => string | null } = {},
  ) =>
    void add.run({
      key,
      action: { type: "project.add", store, appIdOrUrl, kind: opts.kind ?? kind, markets },
      success: DEFAULT_SUCCESS,
      appId: opts.appId,
      toastError: opts.toastError,
      reword: opts.reword,
    });
  const submitLink = () => {
    if (!link.trim()) return add.setError("Paste a store link or an app ID first.");
    addApp(link.trim(), "link", { reword: (error) => linkRefusal(store, error) });
  };
  const submitBrief = () => {
    if (brief.trim().length < MIN_BRIEF) return add.setError("Describe the niche in a sentence or two.");
    void add.run({ key: "brainstorm", action: { type: "project.brainstorm", store, brief: brief.trim(), markets }, success: "Idea added. Drafting keywords now." });
  };
  return (
    <Dialog open wide onClose={close} title={`Add to ${storeNames[store]}`} description="Track your own app, watch a rival, or explore a niche before you build.">
      <Tabs
        label="How to add"
        tabs={TABS}
        value={tab}
        onChange={(next) => {
          setTab(next);
          add.setError(null);
        }}
      />
      <div className="formStack tabBody">
        {tab === "search" ? (
          <>
            <KindControl value={kind} onChange={setKind} />
            <SearchTab
              store={store}
              busy={add.busy}
              onAdd={(appId, fromSearch) => addApp(appId, appId, { appId, toastError: fromSearch, kind: fromSearch ? kind : "mine" })}
              onAddAll={() => void add.run({ key: "all", action: { type: "project.addAll", store }, success: "Adding your apps" })}
              onConnect={() => {
                close();
                uiStore.getState().openSettings("consoles");
              }}
            />
            {add.error ? <FormError error={add.error} /> : null}
            {marketsBlock}
          </>
        ) : null}
        {tab === "link" ? (
          <>
            <KindControl value={kind} onChange={setKind} />
            <TextInput
              label="Store link or app ID"
              placeholder={EXAMPLE_LINK[store]}
              hint="The link's country becomes the main market."
              error={add.error}
              value={link}
              autoFocus
              onChange={(e) => setLink(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") submitLink();
              }}
            />
            <div>
              <Button variant="primary" loading={add.busy === "link"} onClick={submitLink}>
                Add app
              </Button>
            </div>
            {marketsBlock}
          </>
        ) : null}
        {tab === "brainstorm" ? (
          <>
            <TextArea
              label="Describe the niche"
              rows={4}
              autoFocus
              placeholder="A gentle habit tracker for adults with ADHD, no streak guilt, with a body-doubling timer."
              hint="We'll draft 15–25 phrases and check them in every market you pick."
              error={add.error}
              value={brief}
              onChange={(e) => setBrief(e.target.value)}
            />
            {marketsBlock}
            <div>
              <Button variant="primary" loading={add.busy === "brainstorm"} onClick={submitBrief}>
                Explore this niche
              </Button>
            </div>
          </>
        ) : null}
        {tab === "import" ? (
          <>
            <ImportPanel
              busy={add.busy === "import"}
              onImport={({ path, fileName, format }) =>
                void add.run({ key: "import", action: { type: "import.file", path, format }, success: `Importing ${fileName}` })
              }
            />
            {add.error ? <FormError error={add.error} /> : null}
          </>
        ) : null}
      </div>
    </Dialog>
  );
}
