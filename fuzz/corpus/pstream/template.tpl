	Reply
Re: $S
Dear $F,
