import { useQuery } from "@tanstack/react-query";
import "../shared/views.css";
import "./setup.css";
import { Check } from "lucide-react";
import { useId, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { storeNames } from "../../format/labels";
import { uiStore } from "../../frame/uiStore";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { Logo } from "../../ui/Logo";
import { Segmented } from "../../ui/Segmented";
import { MarketPicker } from "../markets/MarketPicker";
import { AiStep, ConsolesStep, PopularityStep } from "./IntegrationSteps";
import { marketsInEffect, STEPS, type MarketLists } from "./steps";

// Four optional steps before the first app; any can be skipped.
export function FirstRunSetup() {
  const settings = useQuery(reads.snapshot()).data?.settings;
  const save = useDispatchAction();
  const whyId = useId();
  const [step, setStep] = useState(0);
  // Steps left through "Continue"; one jumped over in the list is not done.
  const [passed, setPassed] = useState<ReadonlySet<number>>(new Set());
  const [store, setStore] = useState<Store>(() => uiStore.getState().store);
  const [edited, setEdited] = useState<MarketLists | null>(null);
  const markets = marketsInEffect(edited, settings?.defaultMarkets);
  const last = step === STEPS.length - 1;
  const noMarkets = markets[store].length === 0;
  const goOn = () => {
    setPassed(new Set(passed).add(step));
    setStep(step + 1);
  };
  const skip = () => save.mutate({ type: "settings.save", settings: { onboarded: true } });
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
            const done = i !== step && passed.has(i);
            return (
              <li key={s.id}>
                <button type="button" className={cx("setupStep", done && "done")} aria-current={i === step ? "step" : undefined} onClick={() => setStep(i)}>
                  <span className="stepBadge">{done ? <Check size={13} aria-label="Done" /> : i + 1}</span>
                  <span className="stepText">
                    <strong>{s.title}</strong>
                    <span className="faint">{s.note}</span>
                  </span>
                </button>
              </li>
            );
          })}
        </ol>
      </nav>
      <main className="setupBody">
        <div className="setupContent">
          {id === "ai" ? <AiStep /> : null}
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
              <MarketPicker
                store={store}
                selected={markets[store]}
                onChange={(codes) => setEdited({ ...markets, [store]: codes })}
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
          {step > 0 ? <Button onClick={() => setStep(step - 1)}>Back</Button> : null}
          {last ? (
            <Button variant="primary" disabled={noMarkets} aria-describedby={noMarkets ? whyId : undefined} loading={save.isPending} onClick={finish}>
              Save and add an app
            </Button>
          ) : (
            <Button variant="primary" onClick={goOn}>
              Continue
            </Button>
          )}
        </footer>
      </main>
    </div>
  );
}
