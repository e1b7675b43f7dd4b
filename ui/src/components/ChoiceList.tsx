// A choice list over fixed entries. A held value that is none of the entries (a quality label
// from the details, a bitrate taken from the settings) shows the first entry's text while the
// value itself stays held until the user picks an entry; picking the first entry then counts too.
//
//   <ChoiceList value={bitrate} options={BITRATES} onChange={setBitrate} label="Bit Hızı (Kalite)" />
import { ChevronDown } from 'lucide-react';
import { useId } from 'react';
import { FieldLabel } from './Panel';

export interface ChoiceOption {
  value: string;
  label: string;
}

export interface ChoiceListProps {
  value: string;
  options: readonly ChoiceOption[];
  onChange(value: string): void;
  label?: string;
  disabled?: boolean;
  /** Classes of the outer box, for its place in a row (`flex-auto` in a wrapping row). */
  className?: string;
}

export function ChoiceList({ value, options, onChange, label, disabled, className }: ChoiceListProps) {
  const id = useId();
  const held = options.some((o) => o.value === value);
  return (
    <div className={className}>
      {label && <FieldLabel htmlFor={id}>{label}</FieldLabel>}
      <div className="relative">
        {/* Drawn by the page, not the toolkit: WebKitGTK's own look ignores the dark colours. */}
        <select
          id={id}
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
          className="w-full appearance-none rounded-lg border border-zinc-800 bg-zinc-950/70 py-2 pr-8 pl-3 text-sm text-zinc-100 [color-scheme:dark] outline-none focus:border-teal-500/60 disabled:opacity-50"
        >
          {/* The held value as a hidden entry worded like the first one, so a pick of the real
              first entry is a change the select reports. */}
          {!held && options.length > 0 && (
            <option value={value} hidden disabled>
              {options[0].label}
            </option>
          )}
          {options.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
        <ChevronDown size={15} className="pointer-events-none absolute top-1/2 right-2.5 -translate-y-1/2 text-zinc-400" />
      </div>
    </div>
  );
}
