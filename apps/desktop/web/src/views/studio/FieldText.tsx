import { Fragment } from "react";

// A field's text as shown. A keyword field is one run of words and commas
// without a blank, which a narrow column would break inside a keyword: a
// break is allowed after each comma instead. Copying it gives the same text.
export function FieldText({ field, text }: { field: string; text: string }) {
  if (field !== "keywords") return <>{text}</>;
  return (
    <>
      {text.split(",").map((word, i) => (
        <Fragment key={i}>
          {i > 0 ? (
            <>
              ,<wbr />
            </>
          ) : null}
          {word}
        </Fragment>
      ))}
    </>
  );
}
