import { Logo } from "./Logo";
import { Spinner } from "./Spinner";

export function LoadingScreen({ error }: { error?: string }) {
  return (
    <div className="loadingScreen">
      <Logo size={40} />
      {error ? (
        <p className="muted" role="alert">
          {error}
        </p>
      ) : (
        <Spinner label="Loading" />
      )}
    </div>
  );
}
