# Strings: building, interpolation, split, join, sub and upcase.
out = String.new
count = 0
40_000.times do |n|
  s = "item #{n}: #{n * 3}, #{n.to_s(16)}"
  words = s.split(" ")
  count += words.join("-").upcase.sub("ITEM", "x").size
  out << s[0, 4] if n % 1000 == 0
end
puts count, out.size
