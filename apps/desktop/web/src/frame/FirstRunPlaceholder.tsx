import { useDispatchAction } from "../api/dispatchAction";
import { friendlyMessage } from "../api/errors";
import { Button } from "../ui/Button";
import { Logo } from "../ui/Logo";

// Stands where the first-run set-up goes: one step that marks set-up done.
export function FirstRunPlaceholder() {
  const save = useDispatchAction({ silent: true });
  return (
    <main className="welcome">
      <Logo size={28} withName />
      <h1>Welcome to Vantorium</h1>
      <p className="muted">
        Track where your apps rank in App Store and Google Play search, find the keywords worth
        chasing, and keep your listings sharp.
      </p>
      <div>
        <Button
          variant="primary"
          size="lg"
          loading={save.isPending}
          onClick={() => save.mutate({ type: "settings.save", settings: { onboarded: true } })}
        >
          Get started
        </Button>
      </div>
      {save.error ? (
        <p className="error" role="alert">
          {friendlyMessage(save.error)}
        </p>
      ) : null}
    </main>
  );
}
