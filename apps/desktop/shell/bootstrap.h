#pragma once

// Turns a data folder into a running engine through the engine's one
// start-up: the desktop's configuration (home folder, bridge executable,
// the start's proxy choice, the store hosts, a factor on the store
// requests' spacing and retry back-off) on its host services and secret
// storage.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/host.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/start_error.h"
#include "netkit/proxy_mode.h"
#include "platform/secret_storage.h"

namespace vantorium_desktop_lib {

std::expected<std::unique_ptr<engine::Runtime>, engine::StartError> bootstrap_engine(
    const std::filesystem::path& data_dir, const netkit::ProxyMode& proxy,
    std::shared_ptr<engine::HostServices> host, std::shared_ptr<platform::SecretStorage> secrets,
    const engine::StoreEndpoints& stores = {},
    const std::optional<std::string>& slack_base_url = std::nullopt,
    const engine::ConsoleEndpoints& consoles = {}, double wait_scale = 1.0);

// The bridge executable "vantorium-mcp" beside the running program, when
// it is a file there (links followed). Looks again on every call.
std::optional<std::filesystem::path> locate_mcp_bridge();

}  // namespace vantorium_desktop_lib
