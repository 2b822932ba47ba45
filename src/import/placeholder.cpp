// Replaced by the module's sources.
namespace { [[maybe_unused]] int placeholder; }
