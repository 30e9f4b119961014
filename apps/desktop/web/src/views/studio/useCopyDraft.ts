import { useCallback, useEffect, useRef, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { normalizeError, type ApiError } from "../../api/errors";
import type { CopyField } from "../../api/types";
import { copyTextPatch } from "./copy";

const SAVE_AFTER_MS = 500;

// A copy editor that saves itself: 500 ms after the last change, or at once
// when it loses the focus. A text counts as saved only once the engine took
// it; a failed save keeps the text, says why and is sent again by the next
// change, the next flush or "Try again".
export function useCopyDraft(projectId: string, field: CopyField, server: string | null) {
  const [text, setTextState] = useState(server ?? "");
  const [failure, setFailure] = useState<ApiError | null>(null);
  const saved = useRef(server ?? "");
  const latest = useRef(text);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const send = useDispatchAction();
  const sendRef = useRef(send.mutate);
  sendRef.current = send.mutate;

  // The engine keeps a draft trimmed: its echo of "Calm " is "Calm", which
  // must not take the space the user just typed. A text typed and not yet
  // taken (waiting, or refused) is the user's: a refresh of the stored copy
  // (another job's state arriving) does not replace it.
  useEffect(() => {
    const known = server ?? "";
    if (known.trim() === saved.current.trim()) return;
    const unsaved = latest.current !== saved.current;
    saved.current = known;
    if (unsaved) return;
    latest.current = known;
    setTextState(known);
    setFailure(null);
  }, [server]);

  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const sending = latest.current;
    if (sending === saved.current) return;
    sendRef.current(
      { type: "optimizer.copy.set", projectId, ...copyTextPatch(field, sending) },
      {
        onSuccess: () => {
          saved.current = sending;
          if (latest.current === sending) setFailure(null);
        },
        onError: (error) => setFailure(normalizeError(error)),
      },
    );
  }, [projectId, field]);

  const setText = (next: string) => {
    latest.current = next;
    setTextState(next);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(flush, SAVE_AFTER_MS);
  };

  // Leaving the step saves what was typed since the last save.
  useEffect(() => () => flush(), [flush]);

  return { text, setText, flush, pending: text.trim() !== (server ?? "").trim(), saving: send.isPending, failure };
}
