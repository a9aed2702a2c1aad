// method_added and singleton_method_added as Ruby code sees them: a hook
// defined by def, through a module or on Module itself is called for each
// kind of definition, and one undefined or removed is missed. The project's
// build skips the search for a hook while none but the built-in ones (which
// do nothing) was ever defined: each row defines, undefines or removes one
// first.
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

const snippet_case cases[] = {
    {"method_added_sees_def_define_method_and_alias",
     "c = Class.new { @seen = []; def self.method_added(m) @seen << m end; "
     "def a; end; define_method(:b) {}; alias_method :c, :a }; c.instance_variable_get(:@seen)",
     "[:a, :b, :c]"},
    {"singleton_method_added_sees_itself_and_later_ones",
     "o = Object.new; def o.singleton_method_added(m) (@seen ||= []) << m end; "
     "def o.x; end; o.define_singleton_method(:y) {}; o.instance_variable_get(:@seen)",
     "[:singleton_method_added, :x, :y]"},
    {"method_added_of_an_extending_module",
     "m = Module.new { def method_added(n) (@seen ||= []) << n end }; "
     "c = Class.new { extend m; def a; end }; c.instance_variable_get(:@seen)",
     "[:a]"},
    {"method_added_defined_on_module",
     "class Module; def method_added(n) (@seen ||= []) << n end; end; "
     "c = Class.new { def a; end }; c.instance_variable_get(:@seen)",
     "[:a]"},
    {"method_added_removed_from_module",
     "class Module; remove_method :method_added; end; "
     "begin; Class.new { def a; end }; :defined; rescue NoMethodError; :no_method_error; end",
     ":no_method_error",
     {{applies::mruby_3_1, "raised NameError", "mruby 3.1 defines no Module#method_added to remove"}}},
    {"method_added_undefined",
     "c = Class.new { class << self; undef_method :method_added; end }; "
     "begin; c.class_eval { def a; end }; :defined; rescue NoMethodError; :no_method_error; end",
     ":no_method_error"},
    {"method_added_removed_again",
     "c = Class.new { class << self; def method_added(n) (@seen ||= []) << n end; "
     "remove_method :method_added; end; def a; end }; c.instance_variable_get(:@seen)",
     "nil"},
};

SIEVE_SNIPPET_TABLE(MethodHooks, cases);

}  // namespace
}  // namespace sieve::test
