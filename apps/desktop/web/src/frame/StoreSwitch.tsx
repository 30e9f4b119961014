import type { Store } from "../api/types";
import { stores } from "../api/pageTypes";
import { storeNames } from "../format/labels";
import { Segmented } from "../ui/Segmented";
import { StoreLogo } from "./StoreLogo";
import { uiStore } from "../state/uiStore";

const options = stores.map((store) => ({ value: store, label: storeNames[store], icon: <StoreLogo store={store} /> }));

export function StoreSwitch() {
  const store = uiStore((ui) => ui.store);
  return (
    <Segmented<Store> label="Store" options={options} value={store} onChange={uiStore.getState().setStore} className="storeSwitch" />
  );
}
