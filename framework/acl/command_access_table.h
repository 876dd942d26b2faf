#pragma once
// Placeholder so that the context compiles; the access-table owner replaces this file with the real
// CommandAccessTable, CommandGrant, ExecutionOrigin, CallerOrigin and admit_command_call.
namespace zv::fw::acl {
class CommandAccessTable {};
}  // namespace zv::fw::acl
