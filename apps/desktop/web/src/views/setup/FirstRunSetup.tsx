import { useQuery } from "@tanstack/react-query";
import "../shared/views.css";
import "./setup.css";
import { Check, Minus } from "lucide-react";
import { useId, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { storeNames } from "../../format/labels";
import { countOf } from "../../format/text";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { Logo } from "../../ui/Logo";
import { Segmented } from "../../ui/Segmented";
import { providerToUse } from "../integrations/AiSetupPanel";
import { MarketPicker } from "../markets/MarketPicker";
import { AiStep, ConsolesStep, PopularityStep } from "./IntegrationSteps";
import { marketsInEffect, STEPS, stepMark, type MarketLists, type StepId } from "./steps";

// Four optional steps before the first app; any can be skipped.
export function FirstRunSetup() {
  const settings = useQuery(reads.snapshot()).data?.settings;
  const ai = useQuery(reads.ai()).data;
  const consoles = useQuery(reads.consoleAccounts()).data;
  const sources = useQuery(reads.popularity()).data;
  const appleTable = useQuery(reads.markets("apple")).data;
  const googleTable = useQuery(reads.markets("google")).data;
  const save = useDispatchAction();
  const select = useDispatchAction();
  const whyId = useId();
  const [step, setStep] = useState(0);
  // Steps the user has been on and left; one jumped over is neither done
  // nor skipped.
  const [passed, setPassed] = useState<ReadonlySet<number>>(new Set());
  const [store, setStore] = useState<Store>(() => uiStore.getState().store);
  const [edited, setEdited] = useState<Partial<MarketLists>>({});
  const served = (s: Store, code: string) => {
    const table = s === "apple" ? appleTable : googleTable;
    return table === undefined || table.some((m) => m.country === code);
  };
  const markets = marketsInEffect(edited, settings?.defaultMarkets, served);
  const last = step === STEPS.length - 1;
  const noMarkets = markets[store].length === 0;
  // A ready provider goes into use when the user moves on without choosing.
  const pick = providerToUse(ai, settings?.aiProvider);
  const satisfied: Record<StepId, boolean> = {
    ai: Boolean(settings?.aiProvider) || pick !== null,
    consoles: (consoles ?? []).length > 0,
    popularity: (sources ?? []).some((s) => s.connected),
    first: false,
  };
  const leave = (to: number) => {
    if (STEPS[step].id === "ai" && pick) select.mutate({ type: "ai.select", provider: pick.id });
    setPassed(new Set(passed).add(step));
    setStep(to);
  };
  const skip = () => {
    if (STEPS[step].id === "ai" && pick) select.mutate({ type: "ai.select", provider: pick.id });
    save.mutate({ type: "settings.save", settings: { onboarded: true } });
  };
  const finish = () => {
    uiStore.getState().setStore(store);
    uiStore.getState().setAddProject(true);
    save.mutate({ type: "settings.save", settings: { onboarded: true, defaultMarkets: markets } });
  };
  const id = STEPS[step].id;
  return (
    <div className="setup">
      <nav className="setupNav" aria-label="Setup steps">
        <Logo size={24} withName />
        <ol className="setupSteps">
          {STEPS.map((s, i) => {
            const mark = stepMark(i, step, passed, satisfied[s.id]);
            return (
              <li key={s.id}>
                <button
                  type="button"
                  className={cx("setupStep", mark === "done" && "done", mark === "skipped" && "skipped")}
                  aria-current={i === step ? "step" : undefined}
                  onClick={() => (i === step ? undefined : leave(i))}
                >
                  <span className="stepBadge">
                    {mark === "done" ? <Check size={13} aria-label="Done" /> : mark === "skipped" ? <Minus size={13} aria-label="Skipped" /> : i + 1}
                  </span>
                  <span className="stepText">
                    <strong>{s.title}</strong>
                    <span className="faint">{mark === "skipped" ? "Skipped" : s.note}</span>
                  </span>
                </button>
              </li>
            );
          })}
        </ol>
      </nav>
      <main className="setupBody">
        <div className="setupContent">
          {id === "ai" ? <AiStep pick={pick?.name ?? null} /> : null}
          {id === "consoles" ? <ConsolesStep /> : null}
          {id === "popularity" ? <PopularityStep /> : null}
          {id === "first" ? (
            <>
              <h2>Pick your default markets</h2>
              <p className="muted">
                New apps start with these countries. Each phrase is searched in the local language of every market. You can change markets per app
                later.
              </p>
              <Segmented
                label="Store"
                options={[
                  { value: "apple", label: "App Store" },
                  { value: "google", label: "Google Play" },
                ]}
                value={store}
                onChange={setStore}
              />
              <p className="faint" aria-live="polite">
                App Store: {countOf(markets.apple.length, "market")} · Google Play: {countOf(markets.google.length, "market")}
              </p>
              <MarketPicker
                store={store}
                selected={markets[store]}
                onChange={(codes) => setEdited({ ...edited, [store]: codes })}
                label={`${storeNames[store]} markets`}
              />
            </>
          ) : null}
        </div>
        <footer className="setupFoot">
          <Button variant="ghost" loading={save.isPending && !last} onClick={skip}>
            Skip setup
          </Button>
          <span className="spacer" />
          {last && noMarkets ? (
            <span id={whyId} className="faint">
              Pick at least one {storeNames[store]} market first.
            </span>
          ) : null}
          {step > 0 ? <Button onClick={() => leave(step - 1)}>Back</Button> : null}
          {last ? (
            <Button variant="primary" disabled={noMarkets} aria-describedby={noMarkets ? whyId : undefined} loading={save.isPending} onClick={finish}>
              Save and add an app
            </Button>
          ) : (
            <Button variant="primary" onClick={() => leave(step + 1)}>
              Continue
            </Button>
          )}
        </footer>
      </main>
    </div>
  );
}
