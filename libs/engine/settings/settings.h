#pragma once

// The application settings record belongs to the API (engine/api/settings.h,
// read and written from its field table); the settings folder, which stores
// it, keeps using its names.
#include "engine/api/settings.h"

namespace engine::settings {

using api::AlertSettings;
using api::CellDisplay;
using api::CheckSpeed;
using api::DefaultMarkets;
using api::Effort;
using api::enum_name;
using api::kEffortNames;
using api::MetricDriver;
using api::Settings;
using api::Theme;
using api::UpdateChannel;

}  // namespace engine::settings
