#include "netkit/http_config.h"

#include <utility>

namespace netkit {

HttpConfig HttpConfig::with_proxy(ProxyMode mode) && {
  proxy = std::move(mode);
  return std::move(*this);
}

}  // namespace netkit
