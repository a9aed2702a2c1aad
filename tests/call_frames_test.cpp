// What a call of a Ruby method must still do when the VM enters and leaves
// its frame in line (mruby/3.3/vm-calls-in-line.patch:
// a send whose method takes only as many required arguments as it is given
// starts past the method's OP_ENTER, and a plain frame's return pops it
// alone): argument errors with their messages and backtraces, the locals
// past the arguments cleared for every call, a method that changes from one
// call of the site to the next (optional, rest, keyword and block
// parameters), environments captured by a block (the frame's values copied
// off the stack when it returns), ensure clauses, a block kept past its
// method (break from it is an error), a C function raising through a hot
// site, deep recursion, fibers and the collector, before and after a Fiber
// exists.
#include "support/ruby_snippet.hpp"
#include "support/snippet_table.hpp"

namespace sieve::test {
namespace {

const snippet_case cases[] = {
    {"argument_count_errors_at_a_hot_site",
     "c = Class.new { def f(a, b); a + b; end }; o = c.new; r = []; 2.times { |i| r << o.f(i, 1); "
     "r << (begin; o.f(i); rescue ArgumentError => e; e.message; end); "
     "r << (begin; o.f(i, 1, 2); rescue ArgumentError => e; e.message; end) }; r",
     "[1, \"wrong number of arguments (given 1, expected 2)\", \"wrong number of arguments (given 3, "
     "expected 2)\", 2, \"wrong number of arguments (given 1, expected 2)\", \"wrong number of "
     "arguments (given 3, expected 2)\"]"},
    {"backtrace_lines_through_plain_calls",
     "c = Class.new; c.class_eval(\"def f(x)\\n  g(x) + 1\\nend\\ndef g(x)\\n  raise ArgumentError, 'two' "
     "if x == 2\\n  x\\nend\\ndef h(x)\\n  j(x)\\nend\\ndef j(x)\\n  caller(0, 2)\\nend\\n\", \"calls.rb\", 1); "
     "o = c.new; 3.times.map { |i| begin; [o.f(i), o.h(i).map { |l| l.delete(\"`'\") }]; "
     "rescue ArgumentError => e; e.backtrace.first(2).map { |l| l.delete(\"`'\") }; end }",
     "[[1, [\"calls.rb:12:in j\", \"calls.rb:9:in h\"]], [2, [\"calls.rb:12:in j\", \"calls.rb:9:in h\"]], "
     "[\"calls.rb:5:in g\", \"calls.rb:2:in f\"]]"},
    {"locals_past_the_arguments_cleared_for_each_call",
     "c = Class.new { def f(x); if x > 0; y = x; z = [x]; end; [y, z]; end }; o = c.new; r = []; "
     "4.times { |i| r << o.f(i % 2 * (i + 1)) }; r",
     "[[nil, nil], [2, [2]], [nil, nil], [4, [4]]]"},
    {"one_site_many_kinds_of_parameters",
     "cs = [Class.new { def f(a); [a]; end }, Class.new { def f(a, b = 2); [a, b]; end }, "
     "Class.new { def f(*a); a; end }, Class.new { def f(a, &b); [a, b]; end }, "
     "Class.new { def f(a, k: 3); [a, k]; end }, Class.new { def f(a, b); [a, b]; end }, "
     "Class.new { def f(a, *r, z); [a, r, z]; end }, Class.new { def f; :none; end }]; "
     "os = cs.map(&:new); 2.times.map { os.map { |o| begin; o.f(1); rescue ArgumentError => e; "
     "e.message; end } }.uniq",
     "[[[1], [1, 2], [1], [1, nil], [1, 3], \"wrong number of arguments (given 1, expected 2)\", "
     "\"wrong number of arguments (given 1, expected 2+)\", \"wrong number of arguments (given 1, "
     "expected 0)\"]]",
     {{applies::mruby,
       "[[[1], [1, 2], [1], [1, nil], [1, 3], \"wrong number of arguments (given 1, expected 2)\", "
       "\"wrong number of arguments (given 1, expected 2)\", \"wrong number of arguments (given 1, "
       "expected 0)\"]]",
       "mruby's ArgumentError for a method with a rest and a post argument gives the required count "
       "alone, without CRuby's +"}}},
    {"redefined_with_an_optional_argument_between_calls",
     "c = Class.new { def f(a); a; end }; o = c.new; r = []; "
     "4.times { |i| c.class_eval { def f(a, b = 10); a + b; end } if i == 2; r << o.f(i) }; r",
     "[0, 1, 12, 13]"},
    {"environment_captured_by_a_block",
     "c = Class.new { def mk(x); y = x * 2; -> { x + y }; end; def pad(a, b, c); [a, b, c]; end }; "
     "o = c.new; ps = []; 3.times { |i| ps << o.mk(i); o.pad(:a, :b, :c) }; ps.map(&:call)",
     "[0, 3, 6]"},
    {"ensure_run_on_return",
     "c = Class.new { def f(r, x); return x * 2; ensure; r << :ensure; end }; o = c.new; r = []; "
     "2.times { |i| r << o.f(r, i) }; r",
     "[:ensure, 0, :ensure, 2]"},
    {"break_from_a_block_kept_past_its_method",
     "c = Class.new { def keep(&b); b; end }; o = c.new; pr = o.keep { break 5 }; "
     "ps = 2.times.map { o.keep { break 6 } }; "
     "([pr] + ps).map { |q| begin; q.call; rescue LocalJumpError; :local_jump_error; end }",
     "[:local_jump_error, :local_jump_error, :local_jump_error]"},
    {"yield_next_break_and_return_from_blocks",
     "c = Class.new { def f(x); yield(x) + 1; end; def g; [1, 2, 3].each { |x| return x * 10 if "
     "x == 2 }; 0; end; def h; yield; :after; end }; o = c.new; r = []; "
     "3.times { |i| r << o.f(i) { |v| next v * 10 if v > 0; -1 }; r << o.g; r << o.h { break :broken } "
     "}; r",
     "[0, 20, :broken, 11, 20, :broken, 21, 20, :broken]"},
    {"c_function_raising_at_a_hot_site",
     "a = [1, 2]; r = []; 3.times { |i| r << (begin; a.fetch(i); rescue IndexError => e; e.class; "
     "end); r << (begin; 'ab'.include?; rescue ArgumentError => e; e.message; end) }; r",
     "[1, \"wrong number of arguments (given 0, expected 1)\", 2, \"wrong number of arguments "
     "(given 0, expected 1)\", IndexError, \"wrong number of arguments (given 0, expected 1)\"]"},
    {"deep_recursion_with_locals_then_calls_again",
     "c = Class.new { def d(n); a = n; b = a + 1; d(b); end; def e(n); n; end }; o = c.new; "
     "x = begin; o.d(0); rescue SystemStackError; :system_stack_error; end; [x, o.e(1), o.e(2)]",
     "[:system_stack_error, 1, 2]"},
    {"method_calls_inside_a_fiber",
     "c = Class.new { def f(x); Fiber.yield(x); x + 1; end; def g(x); f(x) * 2; end }; o = c.new; "
     "fb = Fiber.new { o.g(1) + o.g(5) }; [fb.resume, fb.resume, fb.resume]",
     "[1, 5, 16]"},
    {"arguments_live_through_a_collection",
     "c = Class.new { def f(a, b); GC.start; a + b; end }; o = c.new; "
     "3.times.map { |i| o.f('x' * (i + 1), 'y') }",
     "[\"xy\", \"xxy\", \"xxxy\"]"},
};

SIEVE_SNIPPET_TABLE_BEFORE_AND_AFTER_FIBERS(CallFrames, cases);

}  // namespace
}  // namespace sieve::test
