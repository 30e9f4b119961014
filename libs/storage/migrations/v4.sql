-- Persistent cache of store-app details: language-independent values, and
-- the localized texts per language. Readers judge freshness by fetched_at.
CREATE TABLE app_cache (
  store        TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  app_id       TEXT    NOT NULL CHECK (length(app_id) > 0),
  developer    TEXT,
  icon_url     TEXT,
  genre        TEXT,
  rating       REAL,
  rating_count INTEGER NOT NULL DEFAULT 0 CHECK (rating_count >= 0),
  installs     INTEGER CHECK (installs IS NULL OR installs >= 0),
  fetched_at   INTEGER NOT NULL,
  PRIMARY KEY (store, app_id)
);

CREATE TABLE app_cache_text (
  store             TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  app_id            TEXT    NOT NULL CHECK (length(app_id) > 0),
  language          TEXT    NOT NULL CHECK (length(language) > 0),
  name              TEXT    NOT NULL,
  short_description TEXT,
  fetched_at        INTEGER NOT NULL,
  PRIMARY KEY (store, app_id, language)
);
