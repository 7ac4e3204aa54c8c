// Stands in for the PostgreSQL store in builds made without libpqxx.
#include "Store.h"

namespace gw::server {

std::unique_ptr<Store> OpenPostgresStore(const std::string&, const StoreOptions&) {
    throw std::runtime_error("this gwresults was built without PostgreSQL support");
}

}  // namespace gw::server
