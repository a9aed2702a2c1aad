# Blocks: each, map, inject and a yield of our own, over small arrays.
def twice; yield; yield; end
sum = 0
3_000.times do |n|
  a = (1..50).map {|x| x * n }
  sum += a.inject(0) {|s, x| s + x % 7 }
  twice { sum += 1 }
  a.each_with_index {|x, k| sum -= 1 if x == k }
end
puts sum
