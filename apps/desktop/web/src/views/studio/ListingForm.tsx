import type { Listing, Store } from "../../api/types";
import { CharCounter } from "../../ui/CharCounter";
import { TextArea, TextInput } from "../../ui/Field";
import { checkListing, fieldLabel, fieldLimits, multiLine, optimizerFields, readField, writeField } from "./fields";

const rowsOf = (field: string) => (field === "description" ? 6 : 2);

// One input per optimised field, each with its counter and over-limit error.
export function ListingForm({ store, listing, onChange }: { store: Store; listing: Listing; onChange: (l: Listing) => void }) {
  const check = checkListing(store, listing);
  return (
    <div className="formStack listingForm">
      {optimizerFields[store].map((field) => {
        const text = readField(listing, field);
        const common = {
          label: fieldLabel(store, field),
          aside: <CharCounter text={text} limit={fieldLimits[field]} />,
          error: check.errors[field] ?? null,
          value: text,
          className: "input blur-sensitive",
        };
        return multiLine(field) ? (
          <TextArea key={field} {...common} rows={rowsOf(field)} onChange={(e) => onChange(writeField(listing, field, e.target.value))} />
        ) : (
          <TextInput key={field} {...common} onChange={(e) => onChange(writeField(listing, field, e.target.value))} />
        );
      })}
      <ListingWarnings warnings={check.warnings} />
    </div>
  );
}

export function ListingWarnings({ warnings }: { warnings: readonly string[] }) {
  if (warnings.length === 0) return null;
  return (
    <ul className="listingWarnings" aria-label="Listing notes">
      {warnings.map((w) => (
        <li key={w}>{w}</li>
      ))}
    </ul>
  );
}
