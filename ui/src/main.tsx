import { createRoot } from 'react-dom/client';
import { startBridge } from './api/events';
import { App } from './components/App';
import './index.css';

void startBridge();
createRoot(document.getElementById('root')!).render(<App />);
