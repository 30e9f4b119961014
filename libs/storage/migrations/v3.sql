-- Store analytics: daily counts per traffic source and country (country is
-- '' when the figures are not split by country), the last sync per project,
-- and the creative drafts (JSON owned by the engine).
CREATE TABLE store_analytics (
  project_id  INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  day         TEXT    NOT NULL CHECK (length(day) = 10),
  source      TEXT    NOT NULL CHECK (length(source) BETWEEN 1 AND 32),
  country     TEXT    NOT NULL CHECK (length(country) <= 64),
  impressions INTEGER NOT NULL DEFAULT 0 CHECK (impressions >= 0),
  page_views  INTEGER NOT NULL DEFAULT 0 CHECK (page_views >= 0),
  downloads   INTEGER NOT NULL DEFAULT 0 CHECK (downloads >= 0),
  PRIMARY KEY (project_id, day, source, country)
);

CREATE TABLE store_analytics_sync (
  project_id INTEGER PRIMARY KEY REFERENCES projects (id) ON DELETE CASCADE,
  state      TEXT    NOT NULL,
  message    TEXT,
  seen       TEXT    NOT NULL DEFAULT '[]',
  synced_at  INTEGER NOT NULL
);

CREATE TABLE creative_drafts (
  project_id INTEGER PRIMARY KEY REFERENCES projects (id) ON DELETE CASCADE,
  draft      TEXT    NOT NULL,
  updated_at INTEGER NOT NULL
);
