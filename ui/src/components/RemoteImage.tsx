// A picture from a remote record (thumbnail, avatar). Only "http:" and "https:" addresses are
// loaded; any other address (data:, file:, javascript:, the page's own scheme) draws nothing,
// so a record cannot make the page load local or inline content.
//
//   <RemoteImage src={details.thumbnail} alt={details.title} className="h-full w-full object-cover" />
import type { ImgHTMLAttributes } from 'react';

export function isWebAddress(address: string | null | undefined): address is string {
  if (!address) return false;
  try {
    const { protocol } = new URL(address);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

export interface RemoteImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'alt'> {
  src: string | null | undefined;
  alt: string;
}

export function RemoteImage({ src, alt, ...rest }: RemoteImageProps) {
  if (!isWebAddress(src)) return null;
  return <img src={src} alt={alt} referrerPolicy="no-referrer" loading="lazy" draggable={false} {...rest} />;
}
