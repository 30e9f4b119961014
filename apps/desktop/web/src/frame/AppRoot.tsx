import { QueryClientProvider, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { makeQueryClient } from "../cache/queryClient";
import { reads } from "../cache/reads";
import { subscribeEngineEvents } from "../cache/events";
import { LoadingScreen } from "../ui/LoadingScreen";
import { Toaster } from "../ui/Toaster";
import { AppShell } from "./AppShell";
import { useDocumentAttributes } from "./documentAttributes";
import { announceReload } from "./reloadNotice";
import { uiStore } from "../state/uiStore";
import { FirstRunSetup } from "../views/setup/FirstRunSetup";

export const LOAD_FAILED_TEXT =
  "Vantorium couldn't load your data. Restart Vantorium; if it keeps happening, use Send feedback in the top bar once it starts.";

export function AppRoot({ client }: { client?: QueryClient }) {
  const [cache] = useState(() => client ?? makeQueryClient());
  useEffect(announceReload, []);
  return (
    <QueryClientProvider client={cache}>
      <Root />
      <Toaster />
    </QueryClientProvider>
  );
}

function Root() {
  const client = useQueryClient();
  useEffect(() => subscribeEngineEvents(client), [client]);
  const snapshot = useQuery(reads.snapshot());
  const store = uiStore((ui) => ui.store);
  useDocumentAttributes(store, snapshot.data?.settings);

  if (snapshot.isPending) return <LoadingScreen />;
  if (snapshot.isError || !snapshot.data) return <LoadingScreen error={LOAD_FAILED_TEXT} />;
  return snapshot.data.settings.onboarded ? <AppShell /> : <FirstRunSetup />;
}
