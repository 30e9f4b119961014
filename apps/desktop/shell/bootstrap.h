#pragma once

// Turns a data folder into a running engine: creates the folder, opens and
// migrates the database, builds the store client on the start's proxy
// choice and the engine on the desktop's host services, and starts the
// engine's background work (interrupted jobs queued again, then the job
// pump and the scheduler).
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/host.h"
#include "netkit/proxy_mode.h"
#include "shell/engine_runtime.h"
#include "shell/startup_error.h"

namespace vantorium_desktop_lib {

std::expected<EngineRuntime, BootstrapError> bootstrap_engine(
    const std::filesystem::path& data_dir, const netkit::ProxyMode& proxy,
    std::shared_ptr<engine::HostServices> host);

// The bridge executable "vantorium-mcp" beside the running program, when
// it is a file there (links followed). Looks again on every call.
std::optional<std::filesystem::path> locate_mcp_bridge();

}  // namespace vantorium_desktop_lib
