# Hashes: counting words, symbol keys, lookups and iteration.
words = %w[apple pear fig plum kiwi lime date]
counts = Hash.new(0)
record = {}
250_000.times do |n|
  w = words[n % 7]
  counts[w] += 1
  record[:last] = w
  record[n % 500] = n
end
total = 0
counts.each {|k, v| total += k.size * v }
puts total, record.size, record[:last]
