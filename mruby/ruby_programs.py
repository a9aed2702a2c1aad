"""Small Ruby programs, made from a seed, aimed at the paths the speed
patches make fast: Integer#%, ==, !=, <, <=, > and >= on small Integers
(literal, upvalue and register operands, fused or not, with jumps around
them, as values and as conditions of if, unless, while, until, ternaries
and && and ||, fused with the jump on them or not), the block loops of
reject/select/filter/filter_map/partition/each, the in-place reject!,
select!, filter!, delete_if and keep_if and Array's other iteration
methods (each_with_index, inject and each_with_object among them, whose
blocks are given two values), the C loops of times, upto, downto, Range#each and Hash's each
over bounds of every kind, with every way out of a block (called directly, by send and through
a Method object), receivers changed during a pass, fibers, methods past 255
registers, `x += n`, comparisons with bignums and NaN, Range#to_a, variable
and method tables as they grow, methods redefined before and during a loop,
a hot call site whose method changes between its calls or inside the
method it calls, and Ruby methods of every kind of parameters called from
one site with as many arguments as they take, fewer or more.

Every program is deterministic (no object ids, no times, no hash order but
insertion order) and prints its results with `p`; each part rescues what it
raises and prints its class, so one part's failure leaves the rest to run.
mruby/differential runs them on two builds and compares.

    ruby_programs.py SEED     prints the program of SEED
"""
import random
import sys

SMALL = ["0", "1", "2", "3", "5", "7", "-1", "-2", "-3", "-7", "127", "-128", "128", "-129", "255", "1000"]
BIG = ["2**64", "-(2**64)", "2**62", "2**62-1", "-(2**62)", "-(2**62)-1", "(2**64+3)", "(2**100)"]
FLOAT = ["2.5", "-0.0", "0.0", "1.0", "-3.5", "Float::NAN", "Float::INFINITY", "-Float::INFINITY", "1e20"]
OTHER = ["nil", '"7"', ":s", "true", "SvNum.new(3)", "[]"]

# Helpers every program has: the original operators, to restore a
# redefinition and to call from one; a number-like object; a rescue that
# gives the class of what an expression raised.
PRELUDE = """\
class Integer
  alias __sv_mod %
  alias __sv_eq ==
  alias __sv_plus +
  alias __sv_lt <
end
class BasicObject
  alias __sv_ne !=
end
class SvNum
  def initialize(v) @v = v end
  def coerce(o) [o, @v] end
  def %(o) @v % o end
  def ==(o) @v == o end
  def +(o) SvNum.new(@v + o) end
  def inspect() "SvNum(#{@v.inspect})" end
end
def sv_try
  yield
rescue Exception => e
  e.class
end
class SvThrow < Exception
  def initialize(value) @value = value end
  def value() @value end
end
def sv_catch
  yield
rescue SvThrow => e
  e.value
end
def sv_restore
  Integer.class_eval do
    alias_method :%, :__sv_mod
    alias_method :==, :__sv_eq
    alias_method :+, :__sv_plus
    alias_method :<, :__sv_lt
    begin
      remove_method(:!=)
    rescue NameError
    end
  end
  if $sv_ne
    BasicObject.class_eval { alias_method :!=, :__sv_ne }
    $sv_ne = false
  end
end
"""

# Integer's %, == or + redefined, removed or prepended to, each with a mark
# of its own in what it returns. sv_restore puts the methods back; a
# prepended module stays, and the rest of the program runs under it.
REDEFINITIONS = [
    "Integer.class_eval { define_method(:%) { |o| __sv_mod(o) + 1 } }",
    "Integer.class_eval { define_method(:%) { |o| 42 } }",
    "Integer.class_eval { define_method(:%) { |o| raise IndexError } }",
    "Integer.class_eval { define_method(:%) { |o| o.is_a?(Integer) && o > 0 ? __sv_mod(o) : :odd } }",
    "Integer.class_eval { define_method(:==) { |o| o.is_a?(Float) ? :feq : __sv_eq(o) } }",
    "Integer.class_eval { define_method(:==) { |o| !__sv_eq(o) } }",
    "Integer.class_eval { remove_method(:%) }",
    "Integer.prepend(Module.new { define_method(:%) { |o| super(o) * 10 } })",
    "Integer.class_eval { define_method(:+) { |o| __sv_plus(o).__sv_plus(100) } }",
    "Integer.class_eval { define_method(:!=) { |o| :ne } }",
    "Integer.class_eval { define_method(:!=) { |o| o.is_a?(Integer) && o > 2 ? :big : __sv_ne(o) } }",
    "($sv_ne = true; BasicObject.class_eval { define_method(:!=) { |o| [:bne, __sv_ne(o)] } })",
    "Integer.class_eval { define_method(:<) { |o| :lt } }",
    "Integer.include(Module.new { define_method(:!=) { |o| :inc } })",
]


class Program:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.count = 0

    def pick(self, *choices):
        return self.rng.choice(choices)

    # Values and operands.
    def operand(self, weights=(8, 2, 2, 1)):
        pool = self.rng.choices([SMALL, BIG, FLOAT, OTHER], weights=weights)[0]
        return self.rng.choice(pool)

    def element(self):
        return self.operand(weights=(20, 2, 2, 1))

    def array(self):
        kind = self.rng.randrange(4)
        if kind == 0:
            low = self.rng.randint(-12, 12)
            return f"({low}..{low + self.rng.randint(0, 24)}).to_a"
        if kind == 1:
            return "[" + ", ".join(str(self.rng.randint(-30, 30)) for _ in range(self.rng.randint(0, 14))) + "]"
        return "[" + ", ".join(self.element() for _ in range(self.rng.randint(1, 10))) + "]"

    # The expression of a block or a loop's body, over its element x.
    def test(self, x, divisor, other):
        d, e, e2 = divisor, self.rng.choice(SMALL[:12]) if self.rng.random() < 0.8 else self.operand(), self.operand()
        k = self.rng.randint(-5, 10)
        c = self.pick(f"{x} > {k}", f"{x}.is_a?(Integer) && {x} & 1 == 0", "true", "false")
        # sieve's own shape, remainder then its comparison, the most often
        if self.rng.random() < 0.3:
            return self.pick(f"{x} % {d} == {e}", f"{x} % {d} == 0")
        return self.pick(
            f"{x} % {d} == {e}", f"{x} % {d}", f"({x} % {d}) == {e}", f"{x} == {e}",
            f"{x} % {d} == {e} ? :y : :n", f"if {x} % {d} == {e} then 1 else 2 end",
            f"{x} % {d} == {e} && {c}", f"({x} % {d} || 9) == {e}", f"({c} ? {x} % {d} : {x}) == {e}",
            f"{x} % {d} == ({c} ? {e} : {e2})", f"({x} % {d} if {c}) == {e}",
            f"case {x} % {d} when {e} then :a when {e2} then :b else :c end", f"!({x} % {d} == {e})",
            f"{x} % {d} != {e}", f"(begin; {x} % {d}; rescue ZeroDivisionError; :z; end) == {e}",
            f"(sv_y = {x} % {d}; sv_y == {e})", f"({x} % {d} == {e}) == true", f"{x} % {d} % {other} == {e}",
            f"({x} + 1) % {d} == {e}", f"{x}.%({d}) == {e}", f"{x}.send(:%, {d}) == {e}",
            f"{x} == {e} || {x} % {d} == {e2}", f"{x} % {other} == 0 && {x} % {d} == 0",
            # !=, <, <=, >, >= with a small Integer or a register, as values
            # and as conditions, the operand behind a jump too
            f"{x} != {e}", f"{x} != {other}", f"{x} % {d} != 0", f"{x} < {e}", f"{x} <= {e}",
            f"{x} > {e}", f"{x} >= {e}", f"{x} < {other}", f"{x} >= {other}",
            f"if {x} % {d} != {e} then 1 else 2 end", f"{x} > {e} ? :y : :n", f"{x} <= {e} && {c}",
            f"{x} != ({c} ? {e} : {e2})", f"{x} < ({c} ? {e} : {e2})", f"({x} != {e}) == true",
            f"{x}.send(:!=, {e})", f"[{x} != {e}, {x} >= {e}] if {c}")

    def control(self, x, array):
        k = self.rng.randint(-3, 8)
        once = "(sv_n += 1) < 4"  # a change that brings x back again would never end
        return self.pick(
            "", "", "", f"next false if {x} == {k}", f"next if {x} == {k}", f"break [:br, {x}] if {x} == {k}",
            f"raise IndexError if {x} == {k}", f"if {x} == {k} && (sv_n += 1) < 3 then redo end",
            f"return [:ret, {x}] if {x} == {k}", f"raise SvThrow.new([:thrown, {x}]) if {x} == {k}",
            f"{array}.pop if {x} == {k} && {once}", f"{array} << {x} if (sv_n += 1) < 20",
            f"{array}.shift if {x} == {k} && {once}", f"{array}.clear if {x} == {k} && {once}",
            f"{array}.unshift(0) if (sv_n += 1) < 3", f"{array}[0] = 99 if {x} == {k} && {once}",
            f"{array}.replace([1, 2, 3]) if {x} == {k} && {once}", f"{array}.insert(1, 5) if (sv_n += 1) < 3",
            f"{array}.delete_at(0) if {x} == {k} && {once}", f"Fiber.yield({x}) if sv_in_fiber",
            f"({self.rng.choice(REDEFINITIONS)}) if {x} == {k}", f"sv_restore if {x} == {k}")

    def divisor(self):
        """(setup outside the block, setup inside it, the operand's text)."""
        value = self.operand()
        where = self.pick("literal", "upvalue", "upvalue", "register", "ivar", "const")
        if where == "literal":
            return "", "", value
        if where == "upvalue":
            name = self.pick("sv_d", "sv_e")
            return f"{name} = {value}", "", name
        if where == "register":
            name = self.pick("sv_r", "sv_q")
            return "", f"{name} = {value}", name
        if where == "ivar":
            return f"@sv_d = {value}", "", "@sv_d"
        return "", "", self.pick("SV_D", "SV_D2")

    # Parts: each returns lines of a method's body ending with its value.
    def block_pass(self):
        setup, inner, d = self.divisor()
        setup2, inner2, other = self.divisor()
        setup, inner = setup + "; " + setup2, inner + "; " + inner2
        method = self.pick("reject", "reject", "reject", "select", "select", "filter", "each", "map", "count",
                           "reject!", "select!", "each_with_index", "find_all", "filter_map", "partition",
                           "delete_if", "keep_if", "filter!")
        # called as Ruby code calls it, or through a C function of mruby's
        # (send, a Method object), whose VM of its own runs the block
        call = self.pick(f"sv_a.{method}", f"sv_a.{method}", f"sv_a.{method}", f"sv_a.send(:{method})",
                         f"sv_a.method(:{method}).call")
        body = self.test("x", d, other)
        control = self.control("x", "sv_a")
        ensure = self.rng.random() < 0.2
        fiber = self.rng.random() < 0.25
        pause = [self.pick("Fiber.yield(x)", "Fiber.yield(x) if x == 3", "sv_log << Fiber.yield(x)")] if fiber else []
        block = [inner, *pause, control, body]
        if ensure:
            block = ["begin", *block, "ensure", "  sv_log << :ens", "end"]
        params = "|x, i|" if method == "each_with_index" else "|x|"
        loop = [f"sv_r0 = {call} do {params}", *block, "end"]
        if self.rng.random() < 0.2:
            loop = ["sv_r0 = [1, 2].map do |_w|", *loop, "sv_r0", "end"]
        redefine = [self.rng.choice(REDEFINITIONS)] if self.rng.random() < 0.3 else []
        lines = [f"sv_a = {self.array()}", "sv_n = 0", "sv_log = []", setup, *redefine,
                 "sv_r1 = sv_catch do", *loop, "sv_r0", "end", "sv_restore", "[sv_r1, sv_a, sv_log, sv_n]"]
        if fiber:
            return self.in_fiber(lines)
        return lines

    def iteration_pass(self):
        """Array's iteration methods (mruby-array-iteration): each way out
        of the block, the receiver changed during the pass, the block as a
        lambda or a Method, the method through send, method(...).call or an
        Enumerator's next, and inside a fiber."""
        method = self.pick("each", "each_index", "map", "collect", "count", "any?", "all?", "none?",
                           "find", "detect")
        control = self.control("x", "sv_a")
        k = self.rng.randint(-3, 8)
        value = self.pick(f"x == {k}", f"x.is_a?(Integer) && x > {k}", "x", "nil", f"[x, {k}]",
                          f"x % 3 == 0 rescue :r")
        fiber = self.rng.random() < 0.3
        pause = self.pick("Fiber.yield(x)", f"Fiber.yield(x) if x == {k}") if fiber else ""
        body = f"{pause}; {control}; {value}"
        call = self.pick(
            f"sv_a.{method} {{ |x| {body} }}",
            f"sv_a.{method} do |x| begin; {body}; ensure; sv_log << :ens; end end",
            f"sv_a.send(:{method}) {{ |x| {body} }}",
            f"sv_a.method(:{method}).call {{ |x| {body} }}",
            f"sv_a.{method}(&->(x) {{ {control.replace('next', 'return').replace('break', 'return')}; {value} }})",
            f"sv_a.{method}(&sv_log.method(:push))",
            f"sv_a.{method}(&:nil?)")
        if method in ("each", "each_index", "map", "collect", "find", "detect") and self.rng.random() < 0.2:
            # an Enumerator's next runs the method on a fiber of its own
            call = f"(sv_e = sv_a.{method}; sv_z = []; 4.times {{ sv_z << sv_try {{ sv_e.next }} }}; sv_z)"
        lines = [f"sv_a = {self.array()}", "sv_n = 0", "sv_log = []",
                 "sv_r1 = sv_catch do", f"sv_r0 = {call}", "sv_r0", "end", "sv_restore", "[sv_r1, sv_a, sv_log, sv_n]"]
        return self.in_fiber(lines) if fiber else lines

    def two_value_pass(self):
        """Enumerable's each_with_index, inject/reduce (with and without an
        initial value) and each_with_object over an Array (mruby-array-
        iteration's array_two_values.c), whose block is given two values:
        each way out of the block, the receiver changed during the pass, the
        block's parameters in every form, a lambda of two parameters or of
        one (ArgumentError), send and method(...).call, and inside a fiber."""
        method = self.pick("each_with_index", "each_with_index", "inject", "inject(0)", "reduce",
                           "reduce([])", "inject(:s)", "each_with_object([])")
        control = self.control("x", "sv_a")
        fiber = self.rng.random() < 0.3
        pause = self.pick("Fiber.yield(x)", "sv_log << Fiber.yield(x)") if fiber else ""
        # the parameters, what they leave undefined set from them, and the
        # block's value
        if method.startswith(("inject", "reduce")):
            params, unpack = self.rng.choice([("s, x", ""), ("s, x", ""), ("*w", "s, x = w"),
                                              ("s, (x, _q)", ""), ("s, x, _z", "")])
            value = self.pick("s.is_a?(Integer) && x.is_a?(Integer) ? s + x : [s, x]", "x", "s",
                              "sv_log << [s, x]; s")
        elif method == "each_with_index":
            params, unpack = self.rng.choice([("x, i", ""), ("x, i", ""), ("x", "i = :none"),
                                              ("*w", "x, i = w"), ("(x, _q), i", "")])
            value = "sv_log << [x, i]"
        else:
            params, unpack = self.rng.choice([("x, o", ""), ("x", "o = []"), ("*w", "x, o = w")])
            value = "o << x"
        body = f"{unpack}; {pause}; {control}; {value}"
        name, _, arg = method.partition("(")
        args = f"({arg}" if arg else ""
        lambda_body = f"{control.replace('next', 'return').replace('break', 'return')}; {value}"
        call = self.pick(
            f"sv_a.{method} {{ |{params}| {body} }}",
            f"sv_a.{method} do |{params}| begin; {body}; ensure; sv_log << :ens; end end",
            f"sv_a.send(:{name}{', ' + arg[:-1] if arg else ''}) {{ |{params}| {body} }}",
            f"sv_a.method(:{name}).call{args} {{ |{params}| {body} }}",
            f"sv_a.{name}({arg[:-1] + ', ' if arg else ''}&->({params}) {{ {unpack}; {lambda_body} }})",
            f"sv_a.{name}({arg[:-1] + ', ' if arg else ''}&->(x) {{ x }})")
        lines = [f"sv_a = {self.array()}", "sv_n = 0", "sv_log = []",
                 "sv_r1 = sv_catch do", f"sv_r0 = {call}", "sv_r0", "end", "sv_restore", "[sv_r1, sv_a, sv_log, sv_n]"]
        return self.in_fiber(lines) if fiber else lines

    def in_fiber(self, lines):
        return ["sv_f = Fiber.new do", "sv_in_fiber = true", *lines, "end", "sv_out = []",
                "8.times { |i| sv_out << (sv_f.alive? ? sv_try { sv_f.resume(i) } : :dead) }", "sv_restore", "sv_out"]

    def loop_pass(self):
        """Integer#times, upto, downto, Range#each or a Hash's loop, over
        bounds of every kind, with every way out of the block, the hash
        changed during the pass, and fibers."""
        bound = lambda: self.pick(*SMALL[:12], str(self.rng.randint(-3, 12)), *BIG[2:4], "2**62+2", "2.5",
                                  "Float::INFINITY", "Float::NAN", "nil", '"7"')
        loop = self.pick("times", "upto", "downto", "range", "range", "endless", "hash", "hash")
        lo = self.pick(*SMALL[:8], str(self.rng.randint(-5, 5)), "2**62-2", "2**64")
        args = ""  # the call's arguments, for a lambda to join
        if loop == "times":
            head = f"({self.pick(*SMALL[:10], '2**64', '-(2**64)')}).times"
        elif loop in ("upto", "downto"):
            head, args = f"({lo}).{loop}", bound()
        elif loop == "range":
            first = self.pick(lo, lo, "1.0", '"a"', "nil")
            head = f"({first}{self.pick('..', '...')}{self.pick(bound(), '(' + lo + ') + 3')}).each"
        elif loop == "endless":
            head = f"({lo}..).each"
        else:
            head = f"sv_h.{self.pick('each', 'each', 'each_pair', 'each_key', 'each_value')}"
        params = self.pick("|x|", "|x, y|", "|*x|", "|x, (y, z)|") if loop == "hash" else self.pick("|x|", "|x|", "|x, y|")
        k = self.rng.randint(-2, 6)
        control = self.pick(
            "", "", "next", f"next :n if sv_n == {k}", f"break [:br, x] if sv_n == {k}",
            f"raise IndexError if sv_n == {k}", f"return [:ret, x] if sv_n == {k}",
            f"raise SvThrow.new([:thrown, x]) if sv_n == {k}", f"redo if sv_n == {k} && (sv_m += 1) < 3",
            "Fiber.yield(x) if sv_in_fiber", "x = :assigned",
            *(["sv_h[:k1] = :changed", "sv_h.delete(:k2)", "sv_h.clear if sv_n == 1", "sv_h[sv_n] = 1 if sv_n < 4"]
              if loop == "hash" else []))
        # the count checked first: a next or redo after it, and 2**64.times ends
        body = ["sv_n += 1", "break :long if sv_n > 40", "sv_log << x", control]
        if self.rng.random() < 0.2:
            body = ["begin", *body, "ensure", "  sv_log << :ens", "end"]
        call = [f"sv_r0 = {head}({args}) do {params}", *body, "end"]
        if self.rng.random() < 0.2:
            call = [f"sv_r0 = {head}({args})",
                    "sv_r0 = [sv_r0.class, sv_try { sv_r0.size }, sv_try { sv_r0.first(3) }]"]
        elif self.rng.random() < 0.15:
            # a lambda's break is its return: the long pass ends by a throw
            lam = "&->(x) { sv_n += 1; raise SvThrow.new(:long) if sv_n > 40; sv_log << x; x }"
            call = [f"sv_r0 = {head}({args + ', ' if args else ''}{lam})"]
        fiber = self.rng.random() < 0.25
        lines = ["sv_n = 0", "sv_m = 0", "sv_log = []",
                 "sv_h = {" + ", ".join(f"k{i}: {i}" for i in range(self.rng.randint(0, 5))) + "}",
                 "sv_r1 = sv_catch do", *call, "sv_r0", "end", "[sv_r1, sv_log, sv_h]"]
        return self.in_fiber(lines) if fiber else lines

    def while_loop(self):
        setup, inner, d = self.divisor()
        setup2, inner2, other = self.divisor()
        setup, inner = setup + "; " + setup2, inner + "; " + inner2
        n = self.rng.randint(0, 20)
        start = self.rng.randint(-10, 5)
        end = start + n
        head = self.pick(f"while sv_i < {end}", f"while sv_i <= {end - 1}", f"until sv_i >= {end}",
                         f"until sv_i > {end - 1}", f"while {end} > sv_i", f"while sv_i != {end} && sv_i < {end}")
        lines = [setup, f"sv_i = {start}", "sv_out = []", head, inner,
                 f"sv_out << ({self.test('sv_i', d, other)})",
                 self.pick("", "break if sv_out.size > 6", "sv_i += 1; next if sv_i & 1 == 0"),
                 "sv_i += 1", "end", "sv_out"]
        return lines

    def many_registers(self):
        """A method of nearly 255 locals (the compiler's most), its
        expressions evaluated above them, where the registers take an EXT
        prefix."""
        count = self.rng.randint(200, 240)
        lines = [f"v{i} = {i}" for i in range(count)]
        setup, inner, d = self.divisor()
        setup2, inner2, other = self.divisor()
        setup, inner = setup + "; " + setup2, inner + "; " + inner2
        above = ", ".join(f"v{i}" for i in range(min(60, max(0, 258 - count) + self.rng.randint(0, 6))))
        high = "v" + str(count - 1)
        lines += [setup, inner, f"sv_a = {self.array()}", "sv_n = 0",
                  f"sv_rr = sv_a.{self.pick('reject', 'select', 'map')} {{ |x| {inner}; {self.test('x', d, other)} }}",
                  "sv_s = []", "sv_i = 0",
                  f"while sv_i < 8; sv_s << [{above}, ({self.test('sv_i', self.pick(high, d), other)})].last; "
                  "sv_i += 1; end",
                  f"sv_t = [{above}, sv_a.{self.pick('reject', 'select')} {{ |x| {self.test('x', d, other)} }}].last",
                  f"v{count - 2} += {self.pick('1', '-1', '300', '2**64', '0.5')}",
                  f"[sv_rr, sv_s, sv_t, v{count - 2}, v0 + {high}]"]
        return lines

    def add_assign(self):
        value, step = self.operand(weights=(6, 3, 2, 2)), self.operand(weights=(8, 2, 2, 1))
        op = self.pick("+=", "+=", "-=", "*=")
        if op == "*=":  # a String or Array times a bignum would fill the memory
            step = self.pick(*SMALL[:8], "2.5", "-0.0", "nil")
        target = self.pick("local", "upvalue", "ivar", "gvar", "index", "attr")
        redefine = [self.rng.choice(REDEFINITIONS[-1:] + REDEFINITIONS[:1])] if self.rng.random() < 0.2 else []
        if target == "local":
            body = [f"x = {value}", f"x {op} {step}", f"x {op} {step}", "x"]
        elif target == "upvalue":
            body = [f"x = {value}", f"3.times {{ x {op} {step} }}", "x"]
        elif target == "ivar":
            body = [f"@x = {value}", f"@x {op} {step}", "@x"]
        elif target == "gvar":
            body = [f"$sv_x = {value}", f"$sv_x {op} {step}", "$sv_x"]
        elif target == "index":
            body = [f"h = {{k: {value}}}", f"h[:k] {op} {step}", "a = [0, 1]", f"a[1] {op} {step}", "[h, a]"]
        else:
            body = [f"o = Struct.new(:v).new({value})", f"o.v {op} {step}", "o.v"]
        return [*redefine, "sv_v = sv_try do", *body, "end", "sv_restore", "sv_v"]

    def comparisons(self):
        out = []
        for _ in range(self.rng.randint(1, 4)):
            a, b = self.operand((4, 4, 4, 1)), self.operand((4, 4, 4, 1))
            op = self.pick("<=>", "<", "<=", ">", ">=", "==", "!=", ".eql?", "===")
            out.append(f"sv_try {{ {a} {op} {b} }}" if not op.startswith(".") else f"sv_try {{ {a}{op}({b}) }}")
        return ["[" + ", ".join(out) + "]"]

    def range_to_a(self):
        base = self.pick("0", "-1", "1", "-5", "2**62-3", "-(2**62)-1", "2**64", "127", "-129")
        span = self.rng.randint(-2, 5)
        excl = self.pick("..", "...")
        first = self.pick(f"({base})", f"({base})", "nil", "1.0", '"a"')
        last = self.pick(f"({base}) + {span}", f"({base}) + {span}", "nil", "2.5", '"c"')
        if "2**" in base and last in ("2.5", '"c"'):
            last = "nil"  # from a bignum's edge to a small end: no end in sight
        if first == "nil" and last == "nil":
            last = "3"
        # An endless range's each never ends: only to_a, which raises.
        tail = self.pick(".to_a", ".to_a.size", ".to_a.last(2)", ".each.to_a", ".entries") \
            if last != "nil" else self.pick(".to_a", ".to_a.size")
        return [f"sv_try {{ ({first}{excl}{last}){tail} }}"]

    def variables(self):
        count = self.rng.choice([1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 70])
        names = [f"@a{i}" for i in range(count)]
        self.rng.shuffle(names)
        removed = self.rng.sample(names, min(len(names), self.rng.randint(0, 3)))
        kind = self.pick("ivar", "ivar", "cvar", "const", "gvar")
        if kind == "ivar":
            return ["o = Object.new", f"{names!r}.each_with_index {{ |n, i| o.instance_variable_set(n.to_sym, i) }}"
                    .replace("'", '"'),
                    *(f"o.remove_instance_variable(:{n})" for n in removed),
                    "[o.instance_variables, o.instance_variable_get(:@a0), o.instance_variable_defined?(:@a1)]"]
        if kind == "cvar":
            return ["c = Class.new", *(f"c.class_variable_set(:@@b{n[2:]}, {n[2:]})" for n in names),
                    "[c.class_variables, c.class_variable_get(:@@b0)]"]
        if kind == "const":
            return ["m = Module.new", *(f"m.const_set(:B{n[2:]}, {n[2:]})" for n in names),
                    *(f"m.send(:remove_const, :B{n[2:]})" for n in removed), "[m.constants, m.const_get(:B0)]"]
        return [*(f"$sv_g{n[2:]} = {n[2:]}" for n in names),
                'global_variables.select { |g| g.to_s.start_with?("$sv_g") }']

    def methods_in_loop(self):
        count = self.rng.choice([1, 5, 8, 9, 16, 17, 33, 64])
        k = self.rng.randint(0, 9)
        change = self.pick(
            "Object.send(:define_method, :sv_g) { |y| [:new, y] }",
            "SvC.send(:define_method, :sv_h) { |y| [:h2, y] }",
            "SvC.send(:remove_method, :sv_h)",
            "SvC.send(:undef_method, :sv_h)",
            "SvC.prepend(Module.new { def sv_h(y) [:pre, super(y)] end })",
            "SvC.include(Module.new { def sv_h(y) [:inc, y] end })",
            "sv_o.define_singleton_method(:sv_h) { |y| [:single, y] }",
            "SvC.send(:define_method, :m0) { :m0x }",
            "Integer.class_eval { define_method(:sv_q) { :int } }",
            "Numeric.class_eval { define_method(:sv_q) { :num } }",
            self.rng.choice(REDEFINITIONS))
        return [
            "Object.send(:define_method, :sv_g) { |y| [:old, y] }",
            "Object.send(:const_set, :SvC, Class.new { def sv_h(y) [:h, y] end })"
            " unless Object.const_defined?(:SvC)",
            f"{count}.times {{ |i| SvC.send(:define_method, :\"m#{{i}}\") {{ i }} }}",
            "Numeric.class_eval { define_method(:sv_q) { :num0 } }",
            "sv_o = SvC.new", "sv_out = []",
            "(0..9).each do |i|",
            f"  {change} if i == {k}",
            "  sv_out << sv_try { sv_g(i) } << sv_try { sv_o.sv_h(i) } << sv_try { i.sv_q }",
            f"  sv_out << sv_try {{ sv_o.m{count - 1} }} << sv_try {{ i % 3 == 0 }}",
            "end",
            "sv_restore",
            "[sv_out, SvC.instance_methods(false).size]",
        ]

    def hot_call_site(self):
        """One send, of a Ruby method, a C function or a method given a
        block, run from a loop on receivers of a few classes, while its
        method changes between passes or inside the method it calls."""
        k = self.rng.randint(0, 9)
        call = self.pick("sv_x.sv_f(i)", "sv_x.sv_f(i) { |y| y * 2 }", "sv_x.sv_f(i, 3)", "sv_x.size",
                         "sv_x.push(i).size", "sv_x.sv_f(*[i])", "sv_x.sv_f(i, k: 1)", "sv_x.sv_f(i, &:to_s)")
        change = self.pick(
            "SvS.class_eval { def sv_f(y, *r) [:redef, y, r.size] end }",
            "SvS.send(:define_method, :sv_f) { |y, *r, &b| [:dm, b ? b.call(y) : y] }",
            "SvS.class_eval { alias_method :sv_f, :sv_alt }",
            "SvS.send(:remove_method, :sv_f)",
            "SvS.send(:undef_method, :sv_f)",
            "SvT.send(:include, Module.new { def sv_f(y, *r) [:anc, y] end })",
            "SvS.send(:prepend, Module.new { def sv_f(y, *r) [:pre, super] end })",
            "sv_os[0].extend(Module.new { def sv_f(y, *r) [:ext, y] end; def size() -1 end })",
            "sv_os[1].define_singleton_method(:sv_f) { |y, *r| [:single, y] }",
            "SvA.class_eval { def size() 99 end }",
            "SvA.send(:remove_method, :size) if SvA.instance_methods(false).include?(:size)",
            "SvS.class_eval { def method_missing(n, *a) [:mm, n, a.size] end }",
            "SvS.class_eval { private :sv_f }")
        inside = self.rng.random() < 0.3
        fiber = self.rng.random() < 0.25
        body = "[:base, y, r.size, b ? b.call(y) : nil]"
        if inside:
            body = f"(y == {k} ? ({change}) : nil); " + body
        if fiber:
            body = "(Fiber.yield(y) if $sv_in_fiber); " + body
        lines = [
            "Object.send(:remove_const, :SvS) if Object.const_defined?(:SvS)",
            "Object.send(:remove_const, :SvT) if Object.const_defined?(:SvT)",
            "Object.send(:remove_const, :SvA) if Object.const_defined?(:SvA)",
            "Object.const_set(:SvT, Class.new { def sv_f(y, *r) [:t, y] end; def sv_alt(y, *r) [:alt, y] end })",
            f"Object.const_set(:SvS, Class.new(SvT) {{ def sv_f(y, *r, &b) {body} end }})",
            "Object.const_set(:SvA, Class.new(Array))",
            f"sv_os = [{self.pick('SvS.new, SvS.new', 'SvS.new, SvS.new, SvA.new', 'SvA.new, SvA.new, [1]')}]",
            "sv_out = []",
            "(0..9).each do |i|",
            "  k = i" if inside else f"  ({change}) if i == {k}",
            f"  sv_os.each {{ |sv_x| sv_out << sv_try {{ {call} }} }}",
            "end",
            "sv_out",
        ]
        if fiber:
            return self.in_fiber(["$sv_in_fiber = true", *lines[:-1], "$sv_in_fiber = false", "sv_out"])
        return lines

    def plain_frames(self):
        """Ruby methods of every kind of parameters called from one site on
        receivers of a few classes, given as many arguments as they take,
        fewer or more: locals past the arguments set on some calls only, a
        block's closure over the frame called after it returned, an ensure
        clause, recursion; a class's method redefined with other parameters
        between passes or inside the method called."""
        defs = [
            "def sv_g(a) if a.is_a?(Integer) && a > 2; t = a * 2; u = [t]; end; [:one, a, t, u] end",
            "def sv_g(a, b) w = [a, b] if a == 1; [:two, a, b, w] end",
            "def sv_g(a, b = 5) [:opt, a, b] end",
            "def sv_g(*a) [:rest, a.size] end",
            "def sv_g(a, &b) [:blk, a, b ? b.call(a) : nil] end",
            "def sv_g(a, k: 2) [:key, a, k] end",
            "def sv_g(a, *r, z) [:post, a, r.size, z] end",
            "def sv_g() [:none] end",
            "def sv_g(a) v = [a]; -> { v << :late } end",
            "def sv_g(a) return [:ens, a] ensure $sv_ens += 1 end",
            "def sv_g(a) a.is_a?(Integer) && a > 0 ? sv_g(a - 1) + 1 : 0 end",
            "def sv_g(a, b = a.to_s, *r, &blk) [:all, a, b, r.size, blk ? 1 : 0] end",
        ]
        call = self.pick("sv_x.sv_g(i)", "sv_x.sv_g(i, i)", "sv_x.sv_g", "sv_x.sv_g(i, i, i)",
                         "sv_x.sv_g(i) { |y| y * 3 }", "sv_x.sv_g(i % 3)")
        k = self.rng.randint(0, 7)
        change = f"SvP{self.rng.randint(1, 3)}.class_eval {{ {self.pick(*defs)} }}"
        inside = self.rng.random() < 0.3
        first = self.pick(*defs)
        if inside:
            first = first.replace("def sv_g(", "def sv_g_orig(", 1)
            first += f"; def sv_g(*a, &b) ({change}) if $sv_pass == {k}; sv_g_orig(*a, &b) end"
        lines = [
            "$sv_ens = 0",
            f"sv_cs = [Class.new {{ {first} }}, Class.new {{ {self.pick(*defs)} }}, "
            f"Class.new {{ {self.pick(*defs)} }}]",
            "sv_cs.each_with_index { |c, j| Object.send(:remove_const, :\"SvP#{j + 1}\") if "
            "Object.const_defined?(:\"SvP#{j + 1}\"); Object.const_set(:\"SvP#{j + 1}\", c) }",
            f"sv_os = [{self.pick('SvP1.new, SvP2.new, SvP3.new', 'SvP1.new, SvP1.new', 'SvP2.new, SvP3.new, SvP2.new')}]",
            "sv_out = []",
            "(0..7).each do |i|",
            "  $sv_pass = i",
            "" if inside else f"  ({change}) if i == {k}",
            f"  sv_os.each {{ |sv_x| sv_out << sv_try {{ begin; {call}; rescue ArgumentError => e; "
            "[:argument_error, e.message]; end } }",
            "end",
            "[sv_out.map { |x| x.is_a?(Proc) ? x.call : x }, $sv_ens]",
        ]
        return lines

    def conditions(self):
        """Comparisons of every kind of operand as the conditions of if,
        unless, a ternary, while and until, inside && and ||, and with their
        answer kept past the branch (the compiler fuses a comparison with the
        jump on its answer), in a block and in the method, with a method
        redefined during the pass."""
        b, small = self.operand(), self.rng.choice(SMALL[:12])
        op = self.pick("<", "<=", ">", ">=", "==", "!=")
        cond = f"sv_x {op} {self.pick(b, 'sv_b', small)}"
        other = f"sv_x {self.pick('<', '==', '!=', '>=')} {self.rng.choice(SMALL[:12])}"
        form = self.pick(
            f"sv_out << (({cond}) ? :y : :n)", f"sv_out << :i if {cond}", f"sv_out << :u unless {cond}",
            f"if {cond} then sv_out << 1 else sv_out << 2 end", f"sv_out << (({cond}) && :t)",
            f"sv_out << (({cond}) || :f)", f"sv_out << :a if {cond} && {other}",
            f"sv_out << :o if {cond} || {other}", f"sv_out << :n unless {other} || {cond}",
            f"sv_n = 0; sv_n += 1 while {cond} && sv_n < 3; sv_out << sv_n",
            f"sv_n = 0; sv_n += 1 until ({cond}) || sv_n > 2; sv_out << sv_n",
            f"sv_n = 0; while {cond}; sv_n += 1; break if sv_n > 2; end; sv_out << sv_n",
            f"sv_n = 0; until {cond}; sv_n += 1; break if sv_n > 2; end; sv_out << sv_n",
            f"sv_v = ({cond}); sv_out << (sv_v ? sv_v : :no)",
            f"sv_out << ((sv_i.even? ? {cond} : {other}) ? 1 : 0)")
        k = self.rng.randint(0, 4)
        change = f"({self.rng.choice(REDEFINITIONS)}) if sv_i == {k}" if self.rng.random() < 0.3 else ""
        values = ", ".join(self.operand() for _ in range(5))
        if self.rng.random() < 0.5:
            return ["sv_out = []", f"sv_b = {b}", f"[{values}].each_with_index do |sv_x, sv_i|", f"  {change}",
                    f"  sv_out << sv_try {{ {form}; :ok }}", "end", "sv_out"]
        return ["sv_out = []", f"sv_b = {b}", f"sv_xs = [{values}]", "sv_i = 0", "while sv_i < sv_xs.size",
                "  sv_x = sv_xs[sv_i]", f"  {change}", f"  sv_out << sv_try {{ {form}; :ok }}", "  sv_i += 1",
                "end", "sv_out"]

    def method_part(self):
        kind = self.rng.choices(
            [self.block_pass, self.while_loop, self.many_registers, self.add_assign, self.comparisons,
             self.range_to_a, self.variables, self.methods_in_loop, self.hot_call_site,
             self.iteration_pass, self.loop_pass, self.plain_frames, self.conditions, self.two_value_pass],
            weights=[10, 4, 2, 3, 3, 3, 2, 2, 3, 4, 4, 3, 4, 4])[0]
        self.count += 1
        name = f"sv_part{self.count}"
        body = ["sv_in_fiber = false", *kind()]
        constants = f"SV_D = {self.operand()}\nSV_D2 = {self.operand()}\n" if self.count == 1 else ""
        return (constants + f"def {name}\n" + "\n".join("  " + line for line in body if line)
                + f"\nend\nbegin\n  p [{self.count}, {name}]\nrescue Exception => e\n"
                  f"  p [{self.count}, :raised, e.class]\nensure\n  sv_restore\nend\n")

    def text(self):
        parts = [self.method_part() for _ in range(self.rng.randint(3, 7))]
        return PRELUDE + "".join(parts)


def program(seed):
    return Program(seed).text()


if __name__ == "__main__":
    sys.stdout.write(program(sys.argv[1]))
