// What one call site calls, run many times, when the method it found
// changes: before its first call, between calls, inside the method it
// calls, and by every way a method comes or goes (def, define_method,
// alias_method, remove_method, undef_method, include, prepend, extend, a
// singleton method, a module included into an ancestor). The project's
// build takes a send's method from the method cache's slot without the
// look-up (mruby/3.3/vm-calls-in-line.patch);
// these rows hold it to the method the look-up would give, to
// method_missing on a miss, and to the general path's checks (a C function
// given arguments it takes none of, super, a block to convert, a fiber
// switched by the C function called, the call depth's limit), before and
// after a Fiber exists.
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

// Each row is a name, a Ruby script and the text its result must give; entries in braces after
// that give another answer for the releases they name, with the reason. Most scripts loop over a
// call written once, because repeating it in the text would make a new site each time. The change
// comes at i == 2, ahead of that pass's call, so two calls find the old method first and two must
// find the new one. In redefined_with_arguments_and_a_block, i = 0 and 1 add 3 and negate, giving
// -3 and -4, then 2 * 3 and 3 * 3 give -6 and -9.
const snippet_case cases[] = {
    {"redefined_before_the_first_call",
     "c = Class.new { def f; 1; end }; o = c.new; c.class_eval { def f; 2; end }; r = []; "
     "3.times { r << o.f }; r",
     "[2, 2, 2]"},
    {"redefined_between_calls",
     "c = Class.new { def f; 1; end }; o = c.new; r = []; 4.times { |i| c.class_eval { def f; 2; "
     "end } if i == 2; r << o.f }; r",
     "[1, 1, 2, 2]"},
    {"redefined_inside_the_method_called",
     "c = Class.new { def f; self.class.class_eval { def f; 2; end }; 1; end }; o = c.new; r = []; "
     "3.times { r << o.f }; r",
     "[1, 2, 2]"},
    {"redefined_with_arguments_and_a_block",
     "c = Class.new { def f(x, y); yield(x + y); end }; o = c.new; r = []; "
     "4.times { |i| c.class_eval { def f(x, y); yield(x * y); end } if i == 2; "
     "r << o.f(i, 3) { |v| -v } }; r",
     "[-3, -4, -6, -9]"},
    {"defined_by_define_method",
     "c = Class.new { def f; 1; end }; o = c.new; r = []; "
     "4.times { |i| c.send(:define_method, :f) { 2 } if i == 2; r << o.f }; r",
     "[1, 1, 2, 2]"},
    {"aliased_over",
     "c = Class.new { def f; 1; end; def g; 2; end }; o = c.new; r = []; "
     "4.times { |i| c.send(:alias_method, :f, :g) if i == 2; r << o.f }; r",
     "[1, 1, 2, 2]"},
    {"alias_called_after_its_original_changed",
     "c = Class.new { def f; 1; end; alias_method :g, :f }; o = c.new; r = []; "
     "4.times { |i| c.class_eval { def f; 2; end } if i == 2; r << [o.f, o.g] }; r",
     "[[1, 1], [1, 1], [2, 1], [2, 1]]"},
    {"removed_to_the_superclass",
     "p = Class.new { def f; :p; end }; c = Class.new(p) { def f; :c; end }; o = c.new; r = []; "
     "4.times { |i| c.send(:remove_method, :f) if i == 2; r << o.f }; r",
     "[:c, :c, :p, :p]",
     {{applies::mruby_3_1, "[:c, :c, :c, :c]", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"undefined",
     "c = Class.new { def f; 1; end }; o = c.new; r = []; "
     "4.times { |i| c.send(:undef_method, :f) if i == 2; r << (begin; o.f; rescue NoMethodError; "
     ":no_method_error; end) }; r",
     "[1, 1, :no_method_error, :no_method_error]"},
    {"module_included",
     "p = Class.new { def f; :p; end }; c = Class.new(p); o = c.new; r = []; "
     "4.times { |i| c.send(:include, Module.new { def f; :m; end }) if i == 2; r << o.f }; r",
     "[:p, :p, :m, :m]"},
    {"module_prepended",
     "c = Class.new { def f; :c; end }; o = c.new; r = []; "
     "4.times { |i| c.send(:prepend, Module.new { def f; :m; end }) if i == 2; r << o.f }; r",
     "[:c, :c, :m, :m]"},
    {"receiver_extended",
     "c = Class.new { def f; :c; end }; o = c.new; q = c.new; r = []; "
     "4.times { |i| o.extend(Module.new { def f; :m; end }) if i == 2; "
     "r << [o, q].map { |x| x.f } }; r",
     "[[:c, :c], [:c, :c], [:m, :c], [:m, :c]]"},
    {"singleton_method_defined",
     "c = Class.new { def f; :c; end }; o = c.new; q = c.new; r = []; 4.times { |i| (def o.f; :s; "
     "end) if i == 2; r << [o, q].map { |x| x.f } }; r",
     "[[:c, :c], [:c, :c], [:s, :c], [:s, :c]]"},
    {"singleton_method_removed",
     "c = Class.new { def f; :c; end }; o = c.new; def o.f; :s; end; r = []; "
     "4.times { |i| o.singleton_class.send(:remove_method, :f) if i == 2; r << o.f }; r",
     "[:s, :s, :c, :c]",
     {{applies::mruby_3_1, "[:s, :s, :s, :s]", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"module_included_into_an_ancestor",
     "t = Class.new { def f; :t; end }; a = Class.new(t); c = Class.new(a); o = c.new; r = []; "
     "4.times { |i| a.send(:include, Module.new { def f; :m; end }) if i == 2; r << o.f }; r",
     "[:t, :t, :m, :m]"},
    {"defined_in_a_module_already_included",
     "m = Module.new; t = Class.new { def f; :t; end }; c = Class.new(t) { include m }; o = c.new; "
     "r = []; 4.times { |i| m.module_eval { def f; :m; end } if i == 2; r << o.f }; r",
     "[:t, :t, :m, :m]"},
    {"c_function_redefined",
     "k = Class.new(Array); a = k.new([1, 2]); r = []; 4.times { |i| k.class_eval { def size; 42; "
     "end } if i == 2; r << a.size }; r",
     "[2, 2, 42, 42]"},
    {"c_function_given_an_argument_it_takes_none",
     "a = [1, 2]; r = []; 3.times { r << (begin; a.size(1); rescue ArgumentError; :argument_error; "
     "end) }; r",
     "[:argument_error, :argument_error, :argument_error]"},
    {"method_missing_then_defined",
     "c = Class.new { def method_missing(n, *a); [:missing, n, a]; end }; o = c.new; r = []; "
     "4.times { |i| c.class_eval { def f(*a); [:f, a]; end } if i == 2; r << o.f(i) }; r",
     "[[:missing, :f, [0]], [:missing, :f, [1]], [:f, [2]], [:f, [3]]]"},
    {"method_missing_after_removal",
     "c = Class.new { def f; :f; end; def method_missing(n, *a); [:missing, n]; end }; o = c.new; "
     "r = []; 4.times { |i| c.send(:remove_method, :f) if i == 2; r << o.f }; r",
     "[:f, :f, [:missing, :f], [:missing, :f]]",
     {{applies::mruby_3_1, "[:f, :f, :f, :f]", "mruby 3.1's remove_method leaves the removed method in the method cache"}}},
    {"respond_to_missing",
     "c = Class.new { def respond_to_missing?(n, p = false); n == :f; end }; o = c.new; r = []; "
     "4.times { |i| c.class_eval { def respond_to_missing?(n, p = false); false; end } if i == 2; "
     "r << o.respond_to?(:f) }; r",
     "[true, true, false, false]"},
    {"super_after_the_superclass_changed",
     "p = Class.new { def f; 1; end }; c = Class.new(p) { def f; super + 10; end }; o = c.new; "
     "r = []; 4.times { |i| p.class_eval { def f; 2; end } if i == 2; r << o.f }; r",
     "[11, 11, 12, 12]"},
    {"private_and_protected",
     "c = Class.new { def f; 1; end; def g; 2; end; private :f; protected :g }; o = c.new; r = []; "
     "2.times { r << [(begin; o.f; rescue NoMethodError; :no_method_error; end), (begin; o.g; "
     "rescue NoMethodError; :no_method_error; end), o.send(:f)] }; r",
     "[[:no_method_error, :no_method_error, 1], [:no_method_error, :no_method_error, 1]]",
     {{applies::mruby_3, "[[1, 2, 1], [1, 2, 1]]", "mruby 3 keeps no visibility: private and protected change nothing"}}},
    {"fiber_switched_by_the_method_called",
     "f = Fiber.new { |x| loop { x = Fiber.yield(x * 2) } }; r = []; "
     "4.times { |i| r << f.resume(i) }; r",
     "[0, 2, 4, 6]"},
    {"recursion_past_the_call_depth",
     "c = Class.new { def d(n); d(n + 1); end }; begin; c.new.d(0); rescue SystemStackError; "
     ":system_stack_error; end",
     ":system_stack_error"},
    {"block_converted_by_to_proc",
     "c = Class.new { def f; yield 3; end }; o = c.new; r = []; 3.times { r << o.f(&:to_s) }; r",
     "[\"3\", \"3\", \"3\"]"},
    {"receivers_of_many_classes",
     "cs = Array.new(40) { |k| Class.new { define_method(:f) { k } } }; os = cs.map(&:new); "
     "a = os.map { |o| o.f }.inject(:+); cs[7].class_eval { def f; 100; end }; "
     "[a, os.map { |o| o.f }.inject(:+)]",
     "[780, 873]"},
};

// The scripts change only classes, modules and objects they make themselves, so no row alters a
// built-in class: c_function_redefined defines size on a subclass of Array, not on Array. Keep new
// rows to that, since the same table serves two suites. The last row sends 40 classes through one
// block's call: the methods return 0 to 39, which sum to 780, and once class 7 returns 100 instead
// of 7 the second sum must be 780 - 7 + 100 = 873. A stale method for that one class would leave
// it at 780.
SIEVE_SNIPPET_TABLE(CallSite, cases);
// The same rows and expected texts are used again under a second suite name, which has to differ
// from the first for the test names to stay distinct. A row therefore belongs in the table only if
// its answer does not depend on whether a Fiber was made earlier. The row
// fiber_switched_by_the_method_called makes its own Fiber in either suite: the first resume passes
// 0 as the block's x, later ones pass i as the value of Fiber.yield, and each gets back twice what
// it sent, 0, 2, 4, 6.
SIEVE_SNIPPET_TABLE_AFTER(CallSiteAfterFibers, fibers_made, cases);

}  // namespace
}  // namespace sieve::test
