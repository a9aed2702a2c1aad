# Method calls: an object's methods calling each other, with arguments.
class Counter
  attr_reader :total
  def initialize; @total = 0; end
  def add(n); step(n, 1); end
  def step(n, k); @total += n * k; self; end
end
c = Counter.new
i = 0
while i < 400_000
  c.add(i).add(1)
  i += 1
end
puts c.total
