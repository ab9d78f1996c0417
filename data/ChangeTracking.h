// Change counters for the tables the data module reads, so that another workstation's commit to one
// table leaves what was read of the others valid.
#pragma once

namespace engine {
class Connection;
}

namespace data {

// Gives every system table the database holds its change counter and triggers (see
// engine::Backend::trackChanges) where it lacks them; dropping or renaming nothing. A database that
// cannot be written goes on without them.
void trackTableChanges(engine::Connection& connection);

} // namespace data
