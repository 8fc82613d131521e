#pragma once

namespace embedded {

class Connection;

/// The SQL side of a connection: its statements, cursors and variables. It is made once the login is
/// accepted, and goes before the database closes. Changes that making it needs are committed.
class Workspace {
 public:
  explicit Workspace(Connection&) {}
};

}  // namespace embedded
