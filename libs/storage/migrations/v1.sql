-- Vantorium schema v1.
-- Conventions:
--   * timestamps are INTEGER unix milliseconds (UTC)
--   * calendar days are TEXT 'YYYY-MM-DD' (UTC day), sortable lexicographically
--   * enums are lowercase snake_case TEXT guarded by CHECK constraints
--   * search phrases use COLLATE NOCASE so lookups ignore ASCII case
--   * secrets never live here: accounts hold a keychain reference id only

CREATE TABLE folders (
  id         INTEGER PRIMARY KEY,
  name       TEXT    NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 200),
  position   INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE console_accounts (
  id             INTEGER PRIMARY KEY,
  store          TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  label          TEXT    NOT NULL,
  identity       TEXT,
  keychain_ref   TEXT    NOT NULL UNIQUE,
  status         TEXT,
  last_tested_at INTEGER,
  created_at     INTEGER NOT NULL,
  updated_at     INTEGER NOT NULL
);

CREATE TABLE popularity_accounts (
  id             INTEGER PRIMARY KEY,
  source         TEXT    NOT NULL UNIQUE
                 CHECK (source IN ('apple_ads', 'google_ads_planner', 'imported')),
  label          TEXT    NOT NULL,
  identity       TEXT,
  keychain_ref   TEXT    NOT NULL UNIQUE,
  status         TEXT,
  last_tested_at INTEGER,
  created_at     INTEGER NOT NULL,
  updated_at     INTEGER NOT NULL
);

CREATE TABLE projects (
  id                 INTEGER PRIMARY KEY,
  store              TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  store_app_id       TEXT,
  kind               TEXT    NOT NULL CHECK (kind IN ('mine', 'competitor', 'brainstorm')),
  name               TEXT    NOT NULL CHECK (length(trim(name)) >= 1),
  developer          TEXT,
  icon_url           TEXT,
  store_url          TEXT,
  genre              TEXT,
  brief              TEXT    CHECK (brief IS NULL OR length(brief) <= 4000),
  tagline            TEXT,
  main_country       TEXT    NOT NULL CHECK (length(main_country) = 2),
  auto_check         TEXT    NOT NULL DEFAULT 'inherit'
                     CHECK (auto_check IN ('inherit', 'off', 'daily', 'weekly', 'biweekly', 'monthly')),
  console_account_id INTEGER REFERENCES console_accounts (id) ON DELETE SET NULL,
  folder_id          INTEGER REFERENCES folders (id) ON DELETE SET NULL,
  position           INTEGER NOT NULL DEFAULT 0,
  last_checked_at    INTEGER,
  created_at         INTEGER NOT NULL,
  updated_at         INTEGER NOT NULL,
  CHECK ((kind = 'brainstorm') = (store_app_id IS NULL))
);

CREATE UNIQUE INDEX ux_projects_store_app ON projects (store, store_app_id)
  WHERE store_app_id IS NOT NULL;
CREATE INDEX ix_projects_folder ON projects (folder_id, position);

CREATE TABLE project_markets (
  project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  country    TEXT    NOT NULL CHECK (length(country) = 2),
  position   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (project_id, country)
) WITHOUT ROWID;

CREATE TABLE listings (
  project_id        INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  locale            TEXT    NOT NULL,
  title             TEXT,
  subtitle          TEXT,
  keywords          TEXT,
  short_description TEXT,
  description       TEXT,
  promotional_text  TEXT,
  source            TEXT    NOT NULL CHECK (source IN ('console', 'public')),
  fetched_at        INTEGER NOT NULL,
  PRIMARY KEY (project_id, locale)
) WITHOUT ROWID;

CREATE TABLE keywords (
  id         INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  label      TEXT    NOT NULL CHECK (length(trim(label)) BETWEEN 1 AND 200),
  source     TEXT    NOT NULL CHECK (source IN ('console', 'ai', 'manual', 'import')),
  section    TEXT    NOT NULL CHECK (section IN ('listing', 'idea')),
  hidden     INTEGER NOT NULL DEFAULT 0 CHECK (hidden IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE UNIQUE INDEX ux_keywords_label ON keywords (project_id, label COLLATE NOCASE);

CREATE TABLE terms (
  id         INTEGER PRIMARY KEY,
  keyword_id INTEGER NOT NULL REFERENCES keywords (id) ON DELETE CASCADE,
  country    TEXT    NOT NULL CHECK (length(country) = 2),
  phrase     TEXT    NOT NULL COLLATE NOCASE CHECK (length(trim(phrase)) >= 1),
  source     TEXT    NOT NULL CHECK (source IN ('verbatim', 'ai', 'manual', 'import')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (keyword_id, country)
);

CREATE INDEX ix_terms_phrase ON terms (country, phrase);

CREATE TABLE serp_snapshots (
  id         INTEGER PRIMARY KEY,
  store      TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  country    TEXT    NOT NULL CHECK (length(country) = 2),
  phrase     TEXT    NOT NULL COLLATE NOCASE,
  day        TEXT    NOT NULL CHECK (length(day) = 10),
  result_ids TEXT    NOT NULL CHECK (json_valid(result_ids)),
  top        TEXT    NOT NULL CHECK (json_valid(top)),
  volume     INTEGER CHECK (volume IS NULL OR volume BETWEEN 0 AND 100),
  difficulty INTEGER CHECK (difficulty IS NULL OR difficulty BETWEEN 0 AND 100),
  checked_at INTEGER NOT NULL,
  UNIQUE (store, country, phrase, day)
);

CREATE TABLE popularity (
  id         INTEGER PRIMARY KEY,
  store      TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  country    TEXT    NOT NULL CHECK (length(country) = 2),
  phrase     TEXT    NOT NULL COLLATE NOCASE,
  source     TEXT    NOT NULL CHECK (source IN ('apple_ads', 'google_ads_planner', 'imported')),
  score      INTEGER NOT NULL CHECK (score BETWEEN 0 AND 100),
  raw        REAL    NOT NULL,
  fetched_at INTEGER NOT NULL,
  UNIQUE (store, country, phrase, source)
);

CREATE TABLE jobs (
  id          INTEGER PRIMARY KEY,
  kind        TEXT    NOT NULL,
  project_id  INTEGER REFERENCES projects (id) ON DELETE CASCADE,
  state       TEXT    NOT NULL DEFAULT 'queued'
              CHECK (state IN ('queued', 'running', 'done', 'failed', 'cancelled')),
  manual      INTEGER NOT NULL DEFAULT 0 CHECK (manual IN (0, 1)),
  priority    INTEGER NOT NULL DEFAULT 0,
  payload     TEXT    CHECK (payload IS NULL OR json_valid(payload)),
  done_units  INTEGER NOT NULL DEFAULT 0,
  total_units INTEGER NOT NULL DEFAULT 0,
  message     TEXT,
  error       TEXT,
  created_at  INTEGER NOT NULL,
  started_at  INTEGER,
  finished_at INTEGER,
  duration_ms INTEGER
);

CREATE INDEX ix_jobs_state ON jobs (state, manual DESC, priority DESC, total_units, created_at);
CREATE INDEX ix_jobs_kind_done ON jobs (kind, state, finished_at);

CREATE TABLE chat_messages (
  id         INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  scope      TEXT    NOT NULL CHECK (scope IN ('keywords', 'optimizer')),
  role       TEXT    NOT NULL CHECK (role IN ('user', 'assistant', 'system')),
  content    TEXT    NOT NULL,
  actions    TEXT    CHECK (actions IS NULL OR json_valid(actions)),
  created_at INTEGER NOT NULL
);

CREATE INDEX ix_chat_project ON chat_messages (project_id, scope, id);

CREATE TABLE optimizer_state (
  project_id     INTEGER PRIMARY KEY REFERENCES projects (id) ON DELETE CASCADE,
  schema_version INTEGER NOT NULL,
  revision       INTEGER NOT NULL,
  state          TEXT    NOT NULL CHECK (json_valid(state)),
  updated_at     INTEGER NOT NULL
);

CREATE TABLE settings (
  key        TEXT    PRIMARY KEY,
  value      TEXT    NOT NULL CHECK (json_valid(value)),
  updated_at INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE imports (
  id            INTEGER PRIMARY KEY,
  format        TEXT    NOT NULL CHECK (format IN ('astro', 'csv')),
  path          TEXT    NOT NULL,
  folder_id     INTEGER REFERENCES folders (id) ON DELETE SET NULL,
  state         TEXT    NOT NULL DEFAULT 'pending'
                CHECK (state IN ('pending', 'running', 'done', 'failed')),
  rows_total    INTEGER NOT NULL DEFAULT 0,
  rows_imported INTEGER NOT NULL DEFAULT 0,
  summary       TEXT    CHECK (summary IS NULL OR json_valid(summary)),
  error         TEXT,
  created_at    INTEGER NOT NULL,
  finished_at   INTEGER
);

CREATE TABLE rank_alerts (
  id         INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
  keyword_id INTEGER NOT NULL REFERENCES keywords (id) ON DELETE CASCADE,
  country    TEXT    NOT NULL,
  phrase     TEXT    NOT NULL,
  day        TEXT    NOT NULL,
  from_rank  INTEGER,
  to_rank    INTEGER,
  created_at INTEGER NOT NULL,
  seen_at    INTEGER,
  UNIQUE (keyword_id, country, day)
);

CREATE INDEX ix_alerts_unseen ON rank_alerts (project_id, seen_at);

CREATE TABLE check_log (
  id          INTEGER PRIMARY KEY,
  project_id  INTEGER REFERENCES projects (id) ON DELETE CASCADE,
  job_id      INTEGER REFERENCES jobs (id) ON DELETE SET NULL,
  store       TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  country     TEXT    NOT NULL,
  phrase      TEXT    NOT NULL,
  outcome     TEXT    NOT NULL CHECK (outcome IN ('fetched', 'cached', 'failed', 'rate_limited')),
  error       TEXT,
  duration_ms INTEGER,
  checked_at  INTEGER NOT NULL
);

CREATE INDEX ix_check_log_project ON check_log (project_id, checked_at);
CREATE INDEX ix_check_log_time ON check_log (checked_at);
