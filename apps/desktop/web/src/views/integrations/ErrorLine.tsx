// A failure said in place, read out when it appears; nothing when there is none.
export function ErrorLine({ text }: { text: string | null | undefined }) {
  return text ? (
    <p className="error" role="alert">
      {text}
    </p>
  ) : null;
}
