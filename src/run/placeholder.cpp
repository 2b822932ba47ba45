// The run module's sources replace this file.
namespace { [[maybe_unused]] int placeholder; }
