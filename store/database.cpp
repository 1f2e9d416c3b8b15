/*
 * Holds the program's one database connection. ConnectDatabase builds a connection string from
 * path and password, parses it back and opens the named file through SqliteStore. The string, the
 * open store and the path are kept together: a failed connect leaves the store null and the path
 * empty. RunAsOne passes a batch of changes to the store as one transaction.
 */
#include "store/database.h"

#include "store/sqlite_store.h"

namespace qinghe {
namespace {

constexpr std::string_view kProviderPart = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";
constexpr std::string_view kPasswordPart = ";Jet OLEDB:Database Password=";

}  // namespace

std::string BuildConnectionString(std::string_view path, std::string_view password) {
  std::string text(kProviderPart);
  text.append(path);
  if (!password.empty()) {
    text.append(kPasswordPart);
    text.append(password);
    text.push_back(';');
  }
  return text;
}

std::optional<ConnectionTarget> ParseConnectionString(std::string_view connection_string) {
  if (!connection_string.starts_with(kProviderPart)) return std::nullopt;
  std::string_view rest = connection_string.substr(kProviderPart.size());
  ConnectionTarget target;
  // Searching from the end finds the appended password part even when the path itself contains
  // that text.
  const std::size_t password_at = rest.rfind(kPasswordPart);
  if (password_at != std::string_view::npos && rest.ends_with(';') &&
      password_at + kPasswordPart.size() < rest.size()) {
    const std::size_t start = password_at + kPasswordPart.size();
    // The final ';' that the builder appends is dropped from the password.
    target.password = std::string(rest.substr(start, rest.size() - 1 - start));
    rest = rest.substr(0, password_at);
  }
  target.path = std::string(rest);
  return target;
}

DatabaseConnection::DatabaseConnection() = default;
DatabaseConnection::~DatabaseConnection() = default;

Status DatabaseConnection::ConnectDatabase(const std::string& path, const std::string& password) {
  connection_string_ = BuildConnectionString(path, password);
  // The old connection is closed before opening, so any failure below leaves this object closed
  // instead of still on the previous file.
  store_.reset();
  path_.clear();
  // Parsing the string just built makes the stored connection string the one source of path and
  // password.
  const std::optional<ConnectionTarget> target = ParseConnectionString(connection_string_);
  if (!target) return {ErrorCode::kInvalid, "malformed connection string"};
  Result<std::unique_ptr<SqliteStore>> store = SqliteStore::Open(target->path, target->password);
  if (!store.ok()) return store.status();
  store_ = std::move(store).value();
  path_ = target->path;
  return {};
}

const std::string& DatabaseConnection::ConnectionString() const { return connection_string_; }
bool DatabaseConnection::IsOpen() const { return store_ != nullptr; }
const std::string& DatabaseConnection::Path() const { return path_; }
TableStore* DatabaseConnection::Store() { return store_.get(); }

Status DatabaseConnection::RunAsOne(const std::function<Status()>& changes) {
  if (!store_) return {ErrorCode::kInvalid, "the database connection is not open"};
  Status from_changes;
  // The lambda keeps a copy of the changes' own status, so afterwards a failure there can be told
  // apart from one of the transaction itself.
  const Status status = store_->RunAsOne([&] { return from_changes = changes(); });
  // The changes' own errors name the file already; those of the transaction do not.
  return status.ok() || !from_changes.ok() ? status : status.WithContext(path_);
}

}  // namespace qinghe
