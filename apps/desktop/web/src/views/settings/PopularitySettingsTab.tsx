export const PopularitySettingsTab = () => <p className="muted">Popularity sources are not available in this version yet.</p>;
