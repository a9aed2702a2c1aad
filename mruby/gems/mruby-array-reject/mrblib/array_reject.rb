class Array
  # Array's own reject, as in CRuby: each element goes to the block as it is,
  # and the result is a new Array (never a subclass). Enumerable#reject, which
  # Array would otherwise use, goes through each with |*val| and
  # block.call(*val): two block frames and two short-lived Arrays an element.
  # The length is read afresh on every step, so that a block that changes the
  # receiver sees the same elements as in CRuby.
  #
  # Array#reject (src/array_reject.c) goes on here wherever its block must
  # not be called from C: without a block, and once the state has made a
  # Fiber.
  def __reject_in_ruby(&block)
    return to_enum(:reject) unless block

    kept = []
    i = 0
    while i < length
      element = self[i]
      kept << element unless block.call(element)
      i += 1
    end
    kept
  end
  private :__reject_in_ruby
end
