// Chooses the store from the --db argument: a PostgreSQL address or a SQLite file.
#include "Store.h"

namespace gw::server {

std::unique_ptr<Store> OpenStore(const std::string& where, const StoreOptions& options) {
    if (where.starts_with("postgresql://") || where.starts_with("postgres://"))
        return OpenPostgresStore(where, options);
    return OpenSqliteStore(where, options);
}

}  // namespace gw::server
