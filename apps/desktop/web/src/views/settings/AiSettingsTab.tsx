export const AiSettingsTab = () => <p className="muted">AI set-up is not available in this version yet.</p>;
