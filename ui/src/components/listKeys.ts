// Keys for list rows drawn from remote records: the record's id, and, for a repeated id (the
// core does not promise unique ids), the id with its occurrence number.
//
//   occurrenceKeys(items, (i) => i.id)  -> [["a", a1], ["b", b], ["a#1", a2]]
export function occurrenceKeys<T>(items: readonly T[], idOf: (item: T) => string): [string, T][] {
  const seen = new Map<string, number>();
  return items.map((item) => {
    const id = idOf(item);
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    return [n === 0 ? id : `${id}#${n}`, item];
  });
}
