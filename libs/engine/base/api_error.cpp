#include "engine/base/api_error.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "quor-core/log.h"

namespace engine {

std::string_view to_text(ErrorAction action) {
  switch (action) {
    case ErrorAction::SetupAi:
      return "setup_ai";
    case ErrorAction::ConnectConsole:
      return "connect_console";
    case ErrorAction::ReplaceKey:
      return "replace_key";
  }
  return "setup_ai";
}

std::string_view to_text(ErrorCode code) {
  switch (code) {
    case ErrorCode::InvalidInput:
      return "invalid_input";
    case ErrorCode::NotFound:
      return "not_found";
    case ErrorCode::Conflict:
      return "conflict";
    case ErrorCode::StorageError:
      return "storage_error";
    case ErrorCode::Internal:
      return "internal";
    case ErrorCode::Cancelled:
      return "cancelled";
    case ErrorCode::Unsupported:
      return "unsupported";
    case ErrorCode::Unauthorized:
      return "unauthorized";
    case ErrorCode::RateLimited:
      return "rate_limited";
    case ErrorCode::StoreError:
      return "store_error";
    case ErrorCode::NetworkError:
      return "network_error";
    case ErrorCode::SecretStoreError:
      return "secret_store_error";
    case ErrorCode::AiNotConfigured:
      return "ai_not_configured";
    case ErrorCode::AiError:
      return "ai_error";
    case ErrorCode::ConsoleError:
      return "console_error";
    case ErrorCode::DeliveryFailed:
      return "delivery_failed";
    case ErrorCode::PopularityError:
      return "popularity_error";
  }
  return "internal";
}

std::ostream& operator<<(std::ostream& out, ErrorCode code) {
  return out << to_text(code);
}

ApiError ApiError::invalid_input(std::string message) {
  return ApiError(ErrorCode::InvalidInput, std::move(message));
}

ApiError ApiError::from_storage(const storage::StorageError& error) {
  using storage::StorageError;
  if (const auto* conflict = error.as<StorageError::Conflict>()) {
    return ApiError(ErrorCode::Conflict, conflict->text);
  }
  if (const auto* invalid = error.as<StorageError::Invalid>()) {
    return invalid_input(invalid->text);
  }
  if (error.is_constraint_violation()) return ApiError(ErrorCode::Conflict, error.message());
  if (error.is<StorageError::NotFound>()) return ApiError(ErrorCode::NotFound, error.message());
  std::string message = error.message();
  quor_core::log::error("engine::api::error", "storage failure", {{"error", message}});
  return ApiError(ErrorCode::StorageError, std::move(message));
}

ApiError ApiError::from_json(const quor_core::json::JsonError& error) {
  return invalid_input(error.message());
}

nlohmann::json to_json(const ApiError& error) {
  nlohmann::json json = {{"code", to_text(error.code)}, {"message", error.message}};
  if (error.action) json["action"] = to_text(*error.action);
  return json;
}

}  // namespace engine
