import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Settings, Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { storeNames } from "../../format/labels";
import { countOf } from "../../format/text";
import { Button } from "../../ui/Button";
import { Segmented } from "../../ui/Segmented";
import { toast } from "../../ui/toast";
import { MarketPicker } from "../markets/MarketPicker";
import { SettingsSection, type SettingsPatch } from "./blocks";
import { sameList } from "./settingsTabs";

type MarketMap = Settings["defaultMarkets"];

const STORES: { value: Store; label: string }[] = (["apple", "google"] as const).map((s) => ({ value: s, label: storeNames[s] }));

export function MarketsTab({ settings }: { settings: Settings; save: (patch: SettingsPatch) => void }) {
  const [store, setStore] = useState<Store>("apple");
  const [edited, setEdited] = useState<MarketMap | null>(null);
  const saving = useDispatchAction();
  const draft = edited ?? settings.defaultMarkets;
  const dirty = edited !== null && STORES.some(({ value }) => !sameList(edited[value], settings.defaultMarkets[value]));
  const chosen = draft[store];
  const saveDefaults = () =>
    saving.mutate(
      { type: "settings.save", settings: { defaultMarkets: draft } },
      { onSuccess: () => toast.success("Default markets saved. New apps start with them.") },
    );
  // The buttons sit above the long country list, where they are seen.
  return (
    <SettingsSection
      title="Default markets"
      description="New apps start with these countries. New markets get their phrases translated and checked."
    >
      <div className="settingsButtons">
        <Segmented label="Store" options={STORES} value={store} onChange={setStore} />
        <span className="spacer" />
        <Button variant="primary" disabled={!dirty || chosen.length === 0} loading={saving.isPending} onClick={saveDefaults}>
          Save defaults
        </Button>
        <ApplyToAll store={store} markets={chosen} />
      </div>
      <MarketPicker store={store} selected={chosen} onChange={(codes) => setEdited({ ...draft, [store]: codes })} />
    </SettingsSection>
  );
}

// Gives every app of the store these markets, one app after another; the
// first failure ends the run (its toast says why) and earlier apps keep theirs.
function ApplyToAll({ store, markets }: { store: Store; markets: string[] }) {
  const projects = useQuery(reads.snapshot()).data?.projects ?? [];
  const send = useDispatchAction();
  const [applying, setApplying] = useState(false);
  const ids = projects.filter((p) => p.store === store).map((p) => p.id);
  const apply = async () => {
    setApplying(true);
    try {
      for (const id of ids) await send.mutateAsync({ type: "project.markets", id, markets });
      toast.success(`Updated markets for ${countOf(ids.length, `${storeNames[store]} app`)}.`);
    } catch {
      // The dispatcher's toast said why.
    } finally {
      setApplying(false);
    }
  };
  return (
    <Button
      disabled={markets.length === 0 || ids.length === 0}
      title={ids.length === 0 ? `No ${storeNames[store]} apps yet.` : undefined}
      loading={applying}
      onClick={() => void apply()}
    >
      Apply to all {storeNames[store]} apps
    </Button>
  );
}
