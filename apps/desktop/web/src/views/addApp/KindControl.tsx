import type { AddKind } from "../../api/types";
import { Segmented } from "../../ui/Segmented";

export function KindControl({ value, onChange }: { value: AddKind; onChange: (kind: AddKind) => void }) {
  return (
    <Segmented
      label="This app is"
      options={[
        { value: "mine", label: "My app" },
        { value: "competitor", label: "A rival" },
      ]}
      value={value}
      onChange={onChange}
    />
  );
}
